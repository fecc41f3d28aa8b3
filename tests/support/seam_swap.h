// Puts a test's stand-in in place of one of the platform's seams for a scope.
//
// The seams are the request layer, the clock and the gzip decoder; whatever was in place before is
// put back.
#pragma once

#include "platform/datetime.h"
#include "platform/gzip_decoder.h"
#include "platform/inet.h"

template <typename Seam, Seam& (*current)(), void (*put)(Seam*)>
class SeamSwap {
  public:
    explicit SeamSwap(Seam& stand_in) : previous_(current()) { put(&stand_in); }
    ~SeamSwap() { put(&previous_); }
    SeamSwap(const SeamSwap&) = delete;
    SeamSwap& operator=(const SeamSwap&) = delete;

    /// What was in place before the stand-in.
    Seam& previous() const { return previous_; }

  private:
    Seam& previous_;
};

using RequestLayerSwap =
    SeamSwap<platform::RequestLayer, platform::request_layer, platform::set_request_layer>;
using ClockSwap = SeamSwap<const platform::Clock, platform::current_clock, platform::set_clock>;
using GzipDecoderSwap =
    SeamSwap<platform::GzipDecoder, platform::gzip_decoder, platform::set_gzip_decoder>;
