// jpegconv: the JPEG converter. Decodes a JPEG file with libjpeg and writes
// it as a binary PPM ("P6", red, green, blue) or, for grey pictures, PGM
// ("P5") file, which the load dispatch then reads with the PPM reader.
#pragma once

// The library's memory limit when JPEGMEM does not set one.
constexpr long JPEG_DEFAULT_MEMORY = 1000000;

// Called as a program's main: argv[0] is not used; arguments from index 1 that
// begin with "-" are switches (none changes anything); the first other
// argument is the input file, and exactly one further argument, taken as it
// is, the output file. Returns 1 when a file cannot be opened or the
// conversion fails (the library's message and a newline on stderr, the
// partial output removed), 0 otherwise, which includes an argument list from
// which no conversion follows.
int ConvertJpeg(int argc, char** argv);

// The memory limit that the JPEGMEM value `value` (null when unset) gives:
// read as "%ld%c", thousands of bytes, or millions when the character is "m"
// or "M"; a value that yields no number, or a negative one, leaves
// JPEG_DEFAULT_MEMORY. 0 means no limit, as the library takes it.
long JpegMemoryLimit(const char* value);
