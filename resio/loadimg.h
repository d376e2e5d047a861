// loadimg: turns a file name into a Picture. The file is opened as named or
// found along the texture search path, its format recognised by the probes
// and handed to the matching reader.
#pragma once

#include "resio/picture.h"

// The loaded picture (release it with FreePicture), or null when the name is
// null, empty or 256 characters or longer, the file cannot be opened, no
// probe recognises it or its reader fails.
Picture* LoadPicture(const char* name);
