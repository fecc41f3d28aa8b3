// A host name that fails to resolve on the machine itself: no DNS query is sent for it.
#pragma once

#include <string>

/// Its first label is over DNS's 63-byte limit, so the resolver fails it before sending anything.
inline const std::string unresolvable_host = std::string(64, 'a') + ".invalid";
