// wildcardMatches: whether text matches pattern, where '*' stands for any
// run of bytes (none included) and every other byte for itself,
// case-sensitive: the component's content patterns, for a check the
// component's searches do not combine.
#pragma once

#include <string>

bool wildcardMatches(const std::string& text, const std::string& pattern);
