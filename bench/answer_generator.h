// Realistic answers of the outside services, of any size, for the benchmarks.
#pragma once

#include <cstddef>
#include <string>

/// A forecast answer (UTF-8 JSON) of `matches` match objects in the service's field order, about
/// 15% of its bytes non-ASCII (Chinese names, star levels). The same count gives the same bytes.
std::string forecast_answer(int matches);

/// An issue-list answer (UTF-8 JSON) of `issues` issue objects.
std::string issue_answer(int issues);

/// A UTF-8 text of about `size` bytes, half of them Chinese characters, half ASCII words.
std::string half_chinese_text(std::size_t size);
