// The sample forecast service's answers, from the data files of a folder.
#pragma once

#include "tests/support/loopback_server.h"

#include <filesystem>

/// GET of the issue-list path: issues.json. POST of the match-forecast path with the body
/// "HashCode=<issue>": forecast-<issue>.json, or an answer with an empty match list when there is
/// no such file. GET of the schedule-by-date path: schedule-<date>.json of its query's date as a
/// gzip body, or a gzip answer with an empty list. Anything else: an empty 404.
Reply sample_answer(const RecordedRequest& request, const std::filesystem::path& data_folder);
