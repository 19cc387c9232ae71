#ifndef ZARVIX_FILETEXT_H
#define ZARVIX_FILETEXT_H

#include <string>

// Refuses, where Python sets it, text that a puzzle file cannot hold, so that
// nothing set is lost on saving: throws std::invalid_argument (ValueError)
// naming the first such character.
void require_file_text(const std::string& text);

#endif
