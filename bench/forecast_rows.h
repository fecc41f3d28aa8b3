// The forecast answer cut into rows of nine fields by the viewer's steps on the platform's text
// routines, shared by the cutting benchmark and the memory probe.
#pragma once

#include "platform/types.h"

#include <array>
#include <string_view>
#include <vector>

using ForecastFields = std::array<Text, 9>;

/// The start marker and stop marker of each of the nine fields, in column order.
struct FieldMarkers {
    std::string_view start;
    std::string_view stop;
};
extern const std::array<FieldMarkers, 9> forecast_field_markers;

/// The match list of a GBK forecast answer split at "}," and the nine fields cut from each piece.
std::vector<ForecastFields> cut_forecast_fields(std::string_view answer);
