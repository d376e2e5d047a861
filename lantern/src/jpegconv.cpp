// jpegconv: the JPEG converter, a front end of libjpeg's decompressor that
// writes binary PPM and PGM files.
//
// A fatal error of the library or of the PPM writer does not end the process:
// the message goes to stderr as the library formats it, the library's memory
// is released, the partial output file removed, and the call returns 1, so
// the load that asked for the conversion fails like any other.
#include "lantern/src/jpegconv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The platform's names first: libjpeg defines TRUE and FALSE as macros.
#include "platform/win.h"

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The converter's own messages, formatted by the library beside its own.
enum {
  JMSG_FIRST_CONVERTER = 1000,
  JERR_PPM_COLORSPACE,
  JERR_PICTURE_TOO_LARGE,
  JMSG_LAST_CONVERTER
};
const char* const kMessages[] = {
    nullptr,
    "PPM output must be grayscale or RGB",
    "Picture of %d x %d pixels is too large to load",
    nullptr,
};

// The rows are decoded into one block and written with one call; the block
// holds this many bytes (at least one row).
constexpr size_t kBlockBytes = size_t(1) << 20;

// The largest side a Picture holds.
constexpr JDIMENSION kMaxSide = 32767;

struct ConverterErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// The state of one conversion. It lives in static storage, not in locals of
// the function that calls setjmp, so every field is intact after the jump.
struct Converter {
  jpeg_decompress_struct cinfo;
  ConverterErrors err;
  FILE* input;
  FILE* output;
  const char* outputName;
  uint8_t* block;
  JSAMPARRAY rows;
  JDIMENSION blockRows;
  size_t stride;
};
Converter converter;

// The library's standard error handling, except that a fatal error comes back
// here instead of ending the process.
void ExitToConverter(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(reinterpret_cast<ConverterErrors*>(cinfo->err)->jump, 1);
}

// The output file, created or truncated, never through a link: the load
// dispatch hands over a file that it created for the conversion, and a link
// put in its place is refused instead of followed.
FILE* OpenOutput(const char* name) {
  std::string host = win::HostPath(name);
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) ::close(fd);
  return file;
}

// Whether a picture of this size can be loaded at all: both sides fit the
// Picture's 16-bit fields and its buffer of 4 bytes a pixel fits the
// machine's memory. Checked before decompression, so a header that claims a
// huge picture costs nothing.
bool PictureFits(JDIMENSION width, JDIMENSION height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
  unsigned long long bytes = 4ull * width * height;
  long pages = ::sysconf(_SC_PHYS_PAGES);
  long pageSize = ::sysconf(_SC_PAGESIZE);
  return pages <= 0 || pageSize <= 0 || bytes <= (unsigned long long)pages * (unsigned long long)pageSize;
}

// Once the header is read: grey pictures are written grey, CMYK pictures
// are asked for as CMYK (which the PPM writer refuses), everything else as RGB.
void SelectOutput(j_decompress_ptr cinfo) {
  if (cinfo->jpeg_color_space == JCS_GRAYSCALE) {
    cinfo->out_color_space = JCS_GRAYSCALE;
  } else if (cinfo->jpeg_color_space == JCS_CMYK) {
    cinfo->out_color_space = JCS_CMYK;
  } else {
    cinfo->out_color_space = JCS_RGB;
  }
}

void StartPpm(Converter* c) {
  j_decompress_ptr cinfo = &c->cinfo;
  if (cinfo->out_color_space != JCS_GRAYSCALE && cinfo->out_color_space != JCS_RGB)
    ERREXIT(cinfo, JERR_PPM_COLORSPACE);
  jpeg_calc_output_dimensions(cinfo);
  if (!PictureFits(cinfo->output_width, cinfo->output_height))
    ERREXIT2(cinfo, JERR_PICTURE_TOO_LARGE, int(cinfo->output_width), int(cinfo->output_height));
}

void WritePpmRows(Converter* c) {
  j_decompress_ptr cinfo = &c->cinfo;
  std::fprintf(c->output, cinfo->out_color_space == JCS_GRAYSCALE ? "P5\n%ld %ld\n%d\n" : "P6\n%ld %ld\n%d\n",
               long(cinfo->output_width), long(cinfo->output_height), 255);

  c->stride = size_t(cinfo->output_width) * size_t(cinfo->output_components);
  size_t rows = kBlockBytes / c->stride;
  if (rows < 1) rows = 1;
  if (rows > cinfo->output_height) rows = cinfo->output_height;
  c->blockRows = JDIMENSION(rows);
  c->block = static_cast<uint8_t*>((*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                              c->stride * rows));
  c->rows = static_cast<JSAMPARRAY>((*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                               rows * sizeof(JSAMPROW)));
  for (size_t r = 0; r < rows; r++) c->rows[r] = c->block + r * c->stride;

  while (cinfo->output_scanline < cinfo->output_height) {
    JDIMENSION filled = 0;
    JDIMENSION want = cinfo->output_height - cinfo->output_scanline;
    if (want > c->blockRows) want = c->blockRows;
    while (filled < want) {
      JDIMENSION got = jpeg_read_scanlines(cinfo, c->rows + filled, want - filled);
      // A source that reads a whole file never suspends; no rows means the
      // library has nothing more to give.
      if (got == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
      filled += got;
    }
    if (std::fwrite(c->block, c->stride, filled, c->output) != filled) ERREXIT(cinfo, JERR_FILE_WRITE);
  }
}

// The output is complete only when it is flushed and closed without error.
void FinishPpm(Converter* c) {
  bool failed = std::fflush(c->output) != 0 || std::ferror(c->output);
  failed = std::fclose(c->output) != 0 || failed;
  c->output = nullptr;
  if (failed) ERREXIT(&c->cinfo, JERR_FILE_WRITE);
}

// After a fatal error: the library's memory released, both files closed and
// the partial output removed.
int Abandon(Converter* c) {
  jpeg_destroy_decompress(&c->cinfo);
  std::fclose(c->input);
  if (c->output != nullptr) std::fclose(c->output);
  win::remove(c->outputName);
  return 1;
}

}  // namespace

long JpegMemoryLimit(const char* value) {
  if (value == nullptr) return JPEG_DEFAULT_MEMORY;
  char* end = nullptr;
  errno = 0;
  long number = std::strtol(value, &end, 10);
  if (end == value || number < 0) return JPEG_DEFAULT_MEMORY;
  long unit = (*end == 'm' || *end == 'M') ? 1000000L : 1000L;
  if (number > LONG_MAX / unit) return LONG_MAX;
  return number * unit;
}

int ConvertJpeg(int argc, char** argv) {
  // Switches first; none of them changes the conversion. Then the input and
  // exactly one output name, which is taken as it is.
  int index = 1;
  while (index < argc && argv[index] != nullptr && argv[index][0] == '-') index++;
  if (argc - index != 2 || argv[index] == nullptr || argv[index + 1] == nullptr) return 0;
  const char* inputName = argv[index];
  const char* outputName = argv[index + 1];

  Converter* c = &converter;
  c->input = win::fopen(inputName, "rb");
  if (c->input == nullptr) {
    std::fprintf(stderr, "can't open %s\n", inputName);
    return 1;
  }
  c->output = OpenOutput(outputName);
  if (c->output == nullptr) {
    std::fprintf(stderr, "can't open %s\n", outputName);
    std::fclose(c->input);
    return 1;
  }
  c->outputName = outputName;

  c->cinfo.err = jpeg_std_error(&c->err.pub);
  c->err.pub.error_exit = ExitToConverter;
  c->err.pub.addon_message_table = kMessages;
  c->err.pub.first_addon_message = JMSG_FIRST_CONVERTER;
  c->err.pub.last_addon_message = JMSG_LAST_CONVERTER;
  if (setjmp(c->err.jump) != 0) return Abandon(c);

  jpeg_create_decompress(&c->cinfo);
  // The library reads JPEGMEM itself but leaves the limit unset when the
  // variable is missing or unreadable; the converter's limit is always set.
  c->cinfo.mem->max_memory_to_use = JpegMemoryLimit(std::getenv("JPEGMEM"));
  jpeg_stdio_src(&c->cinfo, c->input);
  jpeg_read_header(&c->cinfo, TRUE);
  // Above the limit the library would keep a multi-scan (progressive)
  // picture's coefficients in temporary files, but this build of it has none
  // and fails instead: such a picture would not load at all. So for those
  // pictures the library may take the memory the picture needs; single-scan
  // pictures never come near the limit.
  if (jpeg_has_multiple_scans(&c->cinfo)) c->cinfo.mem->max_memory_to_use = 0;
  SelectOutput(&c->cinfo);
  StartPpm(c);
  jpeg_start_decompress(&c->cinfo);
  WritePpmRows(c);
  jpeg_finish_decompress(&c->cinfo);
  FinishPpm(c);
  jpeg_destroy_decompress(&c->cinfo);
  std::fclose(c->input);
  return 0;
}
