#pragma once

#include <string>

namespace host {

// One line that tells why a render will be silent: no samples folder is set, or the folder's
// so_samp folder holds no .wav file; it names where it looked and how to set the folder. Empty
// when there are samples to play.
std::string silentLibraryNote();

} // namespace host
