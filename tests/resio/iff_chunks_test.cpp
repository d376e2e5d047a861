// The IFF chunk reader: the status of a whole read for sound and unsound
// structure, and the ByteRun1 row unpacker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "corvokit/corvokit.h"
#include "resio/loadiff.h"
#include "resio/readpict.h"
#include "tests/fixtures/iffwriter.h"

using namespace iffwriter;

namespace {

// A 16 x 2 picture of 2 planes: BMHD and BODY data, raw.
BitmapHeader SmallHeader(int planes = 2) {
  // The width of 16 keeps a plane row at exactly 2 bytes, so the sizes in the cases below can be
  // worked out by hand.
  BitmapHeader h;
  h.width = 16;
  h.height = 2;
  h.planes = uint8_t(planes);
  return h;
}
std::string SmallBmhd(int planes = 2) { return Chunk("BMHD", BmhdData(SmallHeader(planes))); }
// Raw rows: 2 bytes for 16 pixels, times 2 rows, times the planes, so 8 bytes for the default 2
// planes. A header that asks for more than this makes the BODY too short.
std::string SmallBody(int planes = 2) { return Chunk("BODY", std::string(size_t(2 * 2 * planes), '\x5A')); }
std::string SmallCmap() { return Chunk("CMAP", CmapData(GreyRamp(4))); }
std::string Form(const std::string& content) { return Group("FORM", "ILBM", content); }

// The status of IffReadFile over `bytes`; the planes it took are released.
int32_t ReadStatus(const std::string& bytes, Picture* picture = nullptr) {
  Picture local{};
  // With a picture of its own, the caller can look at the planes after the read, and releasing
  // them is then its own task.
  Picture* p = picture ? picture : &local;
  FILE* file = TemporaryFile(bytes);
  EXPECT_NE(file, nullptr);
  if (!file) return 0;
  IlbmState state{};
  // The reader reaches the picture through the state, so this has to be set before the read
  // starts.
  state.picture = p;
  int32_t s = IffReadFile(file, &state);
  std::fclose(file);
  if (!picture) FreeIff(p);
  return s;
}

struct StatusCase {
  const char* name;
  std::string bytes;
  int32_t status;
};

std::vector<StatusCase> StatusCases() {
  const std::string bmhd = SmallBmhd();
  const std::string body = SmallBody();
  // Plane rows are padded to whole 16-bit words: 4064 pixels make 254 words or 508 bytes, 4065
  // make 255 words or 510 bytes. The table gives both widths a BODY of exactly the matching size,
  // so the refusal of 4065 comes from the width and not from missing data.
  BitmapHeader wide = SmallHeader();
  wide.width = 4065;
  BitmapHeader widest = SmallHeader();
  widest.width = 4064;
  widest.height = 1;
  BitmapHeader deep = SmallHeader(33);
  BitmapHeader packed3 = SmallHeader();
  packed3.compression = 2;
  BitmapHeader tall = SmallHeader();
  // 3 rows x 2 bytes x 2 planes need 12 bytes, against the 8 of SmallBody.
  tall.height = 3;  // one row more than the BODY holds
  BitmapHeader noWidth = SmallHeader();
  noWidth.width = 0;
  BitmapHeader maxWidth = SmallHeader();
  maxWidth.width = 65535;
  BitmapHeader noHeight = SmallHeader();
  noHeight.height = 0;
  BitmapHeader bigHeight = SmallHeader();
  bigHeight.height = 40000;
  BitmapHeader noPlanes = SmallHeader(0);
  // A mask adds one more plane row to each picture row: 2 rows x 3 x 2 bytes need 12 bytes, and
  // the BODY has 8.
  BitmapHeader masked = SmallHeader();
  masked.masking = 1;  // the BODY lacks the mask rows

  // Built by count, because a literal of zero bytes would end at its first one and give an empty
  // string.
  std::string zeroId = std::string(4, '\0') + Be32(0);
  // Only the last byte is outside printable ASCII, so a check that stops after the first three
  // letters would let this identifier pass.
  std::string highId = std::string("ABC\x80", 4) + Be32(0);

  // Some cases need a closer look. The nested FORM and LIST carry headers of 5 and 7 planes, which
  // would need 20 and 28 BODY bytes; with 8 present, the read succeeds only if neither header
  // replaces the real one. Where the pad byte is missing, the byte skipped as padding is the A of
  // the second ANNO, so the next header is read one byte late. The FORM of odd size really holds
  // its extra byte, which leaves the odd size itself as the defect.
  return {
      {"sound picture", Form(bmhd + SmallCmap() + body), IFF_DONE},
      {"shorter than a header", "FORM\0\0\0", IFF_NOT_IFF},
      {"first chunk not a group", Chunk("BMHD", BmhdData(SmallHeader())), IFF_NOT_IFF},
      {"LIST at file level", Group("LIST", "ILBM", Form(bmhd + body)), IFF_NOT_IFF},
      {"CAT at file level", Group("CAT ", "ILBM", ""), IFF_NOT_IFF},
      {"FORM of another type", Group("FORM", "PBM ", bmhd + body), IFF_NOT_IFF},
      {"BODY before BMHD", Form(body + bmhd), IFF_BAD_FORM},
      {"no BODY", Form(bmhd + SmallCmap()), IFF_BAD_FORM},
      {"empty FORM", Form(""), IFF_BAD_FORM},
      {"PROP before BODY", Form(bmhd + Group("PROP", "ILBM", SmallCmap()) + body), IFF_MALFORMED},
      {"PROP after BODY is never reached", Form(bmhd + body + Group("PROP", "ILBM", "")), IFF_DONE},
      {"nested FORM and LIST skipped",
       Form(Group("FORM", "ILBM", SmallBmhd(5)) + bmhd + Group("LIST", "ILBM", Form(SmallBmhd(7))) + body),
       IFF_DONE},
      {"odd chunk with its pad byte", Form(Chunk("ANNO", "hello") + bmhd + body), IFF_DONE},
      {"odd chunks without their pad bytes",
       Form(RawChunk("ANNO", 5, "hello") + RawChunk("ANNO", 5, "world") + bmhd + body), IFF_MALFORMED},
      {"FORM larger than the file", RawChunk("FORM", 1000, "ILBM" + bmhd + body), IFF_MALFORMED},
      {"FORM of odd size", RawChunk("FORM", 4 + uint32_t(bmhd.size() + body.size()) + 1, "ILBM" + bmhd + body + "x"),
       IFF_MALFORMED},
      {"FORM of negative size", RawChunk("FORM", 0x80000000u, "ILBM" + bmhd + body), IFF_MALFORMED},
      {"FORM too small for its type", RawChunk("FORM", 2, "IL"), IFF_SHORT_CHUNK},
      {"chunk overrunning its FORM", Form(bmhd + RawChunk("BODY", 100, std::string(8, '\0'))), IFF_MALFORMED},
      {"chunk of negative size", Form(bmhd + RawChunk("ANNO", 0xFFFFFFF0u, "") + body), IFF_MALFORMED},
      {"stray bytes at the FORM's end", Form(bmhd + "JUNK"), IFF_MALFORMED},
      {"identifier of zero bytes", Form(bmhd + zeroId + body), IFF_MALFORMED},
      {"identifier ending at 0x80", Form(bmhd + highId + body), IFF_MALFORMED},
      {"BMHD too short", Form(Chunk("BMHD", std::string(10, '\0')) + body), IFF_SHORT_CHUNK},
      {"CAMG too short", Form(bmhd + Chunk("CAMG", "\0\0") + body), IFF_SHORT_CHUNK},
      {"more than 32 planes", Form(Chunk("BMHD", BmhdData(deep)) + body), IFF_CLIENT_ERROR},
      {"compression 2", Form(Chunk("BMHD", BmhdData(packed3)) + body), IFF_CLIENT_ERROR},
      {"width 4065", Form(Chunk("BMHD", BmhdData(wide)) + Chunk("BODY", std::string(4 * 510, '\0'))),
       IFF_CLIENT_ERROR},
      {"width 4064", Form(Chunk("BMHD", BmhdData(widest)) + Chunk("BODY", std::string(2 * 508, '\0'))), IFF_DONE},
      {"width 0", Form(Chunk("BMHD", BmhdData(noWidth)) + body), IFF_BAD_FORM},
      {"width 65535", Form(Chunk("BMHD", BmhdData(maxWidth)) + body), IFF_CLIENT_ERROR},
      {"height 0", Form(Chunk("BMHD", BmhdData(noHeight)) + body), IFF_BAD_FORM},
      {"height beyond 32767", Form(Chunk("BMHD", BmhdData(bigHeight)) + body), IFF_CLIENT_ERROR},
      {"no planes", Form(Chunk("BMHD", BmhdData(noPlanes)) + body), IFF_BAD_FORM},
      {"height beyond the BODY", Form(Chunk("BMHD", BmhdData(tall)) + body), IFF_BAD_FORM},
      {"mask rows missing", Form(Chunk("BMHD", BmhdData(masked)) + body), IFF_BAD_FORM},
      {"bytes after the FORM ignored", Form(bmhd + body) + "garbage!", IFF_DONE},
  };
}

TEST(IffChunkReader, StatusOfARead) {
  for (const StatusCase& c : StatusCases()) {
    SCOPED_TRACE(c.name);
    // EXPECT rather than ASSERT, so that one wrong status does not hide the cases after it.
    EXPECT_EQ(ReadStatus(c.bytes), c.status);
  }
}

TEST(IffChunkReader, TooManyPlanesFailBeforeAnyPlaneMemory) {
  BitmapHeader deep = SmallHeader(40);
  // Zeroed, so a plane pointer that is set afterwards can only have come from the reader.
  Picture picture{};
  EXPECT_EQ(ReadStatus(Form(Chunk("BMHD", BmhdData(deep)) + SmallBody()), &picture), IFF_CLIENT_ERROR);
  EXPECT_EQ(picture.planes.plane[0], nullptr);
}

TEST(IffChunkReader, HugeHeaderWithTinyBodyTakesNoMemory) {
  // About 60 bytes that declare 4064 x 32767 pixels of 32 planes.
  BitmapHeader h = SmallHeader(32);
  // These dimensions pass the limit checks, since the expected status is IFF_BAD_FORM and not
  // IFF_CLIENT_ERROR. Unpacked they come to 508 bytes x 32767 rows x 32 planes, about 532 million
  // bytes.
  h.width = 4064;
  h.height = 32767;
  // Packed data may be far smaller than the picture, but not without limit: a run yields at most
  // 128 bytes, so a row of 508 bytes takes at least 4 runs, or 8 bytes of BODY.
  h.compression = 1;
  Picture picture{};
  EXPECT_EQ(ReadStatus(Form(Chunk("BMHD", BmhdData(h)) + Chunk("BODY", "\x81\0")), &picture), IFF_BAD_FORM);
  EXPECT_EQ(picture.planes.plane[0], nullptr);
}

TEST(IffChunkReader, EveryCutOfASoundFileFails) {
  IlbmFile f;
  f.image = MakeImage(20, 3, 3);
  // Multiplying by 5 spreads the indices, and the remainder keeps them within the 0 to 7 that 3
  // planes can hold.
  for (size_t i = 0; i < f.image.index.size(); i++) f.image.index[i] = uint32_t(i * 5 % 8);
  f.cmap = GreyRamp(8);
  f.camg = 0x8000;
  f.chunksBeforeBmhd = {Chunk("ANNO", "odd")};
  const std::string bytes = WriteIlbm(f);
  // Without this check the loop could pass on a file that was unsound from the start.
  ASSERT_EQ(ReadStatus(bytes), IFF_DONE);
  // The cut runs from the empty file to one byte short of the whole. The exact status is left
  // open; the test only relies on failures comparing below IFF_DONE.
  for (size_t cut = 0; cut < bytes.size(); cut++) {
    SCOPED_TRACE(cut);
    EXPECT_LT(ReadStatus(bytes.substr(0, cut)), IFF_DONE);
  }
}

TEST(IffChunkReader, ContextBookkeeping) {
  // After the read the file context has consumed the whole FORM, pad bytes
  // included, and its FORM chunk has nothing left to skip.
  std::string content = Chunk("ANNO", "abc") + SmallBmhd() + SmallBody() + Chunk("AUTH", "x");
  // With headers and pad bytes the chunks take 12, 28, 16 and 10 bytes, 66 together. The FORM
  // header and type add 12, so the file has 78 bytes.
  std::string bytes = Form(content);
  FILE* file = TemporaryFile(bytes);
  ASSERT_NE(file, nullptr);
  Picture picture{};
  IlbmState state{};
  state.picture = &picture;
  IffContext context;
  ASSERT_EQ(IffOpenFile(file, &context, &state), IFF_OK);
  EXPECT_EQ(context.bound, int32_t(bytes.size()));
  ASSERT_EQ(IffNextChunk(&context), ID_FORM);
  EXPECT_EQ(context.subtype, ID_ILBM);
  // The size of a group counts its 4-byte type, here 66 + 4 = 70, and the type has already been
  // read when IffNextChunk returns.
  EXPECT_EQ(context.chunkSize, int32_t(content.size() + 4));
  EXPECT_EQ(context.chunkRead, 4);
  ASSERT_EQ(ReadIlbmForm(&context), IFF_DONE);
  // The BODY ended the read: the trailing AUTH chunk is still unread.
  EXPECT_EQ(context.position, int32_t(bytes.size() - Chunk("AUTH", "x").size()));
  // Asking the file context for another chunk first skips the rest of the FORM, which moves the
  // position from 68 to 78, the bound of the file.
  EXPECT_EQ(IffNextChunk(&context), IFF_END_OF_GROUP);
  EXPECT_EQ(context.position, int32_t(bytes.size()));
  std::fclose(file);
  FreeIff(&picture);
}

TEST(IffChunkReader, ReadBytesRefusesImpossibleCounts) {
  std::string bytes = Form(SmallBmhd());
  FILE* file = TemporaryFile(bytes);
  ASSERT_NE(file, nullptr);
  IlbmState state{};
  IffContext top, form;
  ASSERT_EQ(IffOpenFile(file, &top, &state), IFF_OK);
  ASSERT_EQ(IffNextChunk(&top), ID_FORM);
  // The child context walks the chunks inside the FORM. The parent is not looked at again until
  // IffCloseGroup has brought it up to date.
  ASSERT_EQ(IffOpenGroup(&top, &form), IFF_OK);
  ASSERT_EQ(IffNextChunk(&form), ID_BMHD);
  uint8_t buffer[32];
  EXPECT_EQ(IffReadBytes(&form, buffer, -1), IFF_CLIENT_ERROR);
  // The BMHD holds 20 bytes. A refused request must take nothing: after the refusals of -1, 21 and
  // 9, the reads of 12 and 8 still add up to exactly 20.
  EXPECT_EQ(IffReadBytes(&form, buffer, 21), IFF_SHORT_CHUNK);
  EXPECT_EQ(IffReadBytes(&form, buffer, 0), IFF_OK);
  EXPECT_EQ(IffReadBytes(&form, buffer, 12), IFF_OK);
  EXPECT_EQ(IffReadBytes(&form, buffer, 9), IFF_SHORT_CHUNK);
  EXPECT_EQ(IffReadBytes(&form, buffer, 8), IFF_OK);
  EXPECT_EQ(form.chunkRead, 20);
  EXPECT_EQ(IffNextChunk(&form), IFF_END_OF_GROUP);
  // Closing hands the child's progress back to the parent, whose FORM then counts as fully read.
  IffCloseGroup(&form);
  EXPECT_EQ(top.position, int32_t(bytes.size()));
  EXPECT_EQ(top.chunkRead, top.chunkSize);
  std::fclose(file);
}

TEST(IffChunkReader, FileOfSevenBytesIsNotIff) {
  FILE* file = TemporaryFile("FORM\0\0\0");
  ASSERT_NE(file, nullptr);
  IlbmState state{};
  IffContext context;
  // The refusal comes from opening the file, before a chunk has been asked for.
  EXPECT_EQ(IffOpenFile(file, &context, &state), IFF_NOT_IFF);
  std::fclose(file);
}

struct UnpackCase {
  const char* name;
  std::vector<uint8_t> source;
  int32_t rowBytes;
  // 0 when the row was filled, 1 when the data was unusable.
  int result;
  std::vector<uint8_t> row;  // expected destination bytes (on success)
  int32_t consumed;          // source bytes consumed
};

TEST(IffUnpackRow, ByteRun1) {
  // A control byte n from 0 to 127 copies the next n + 1 bytes, and one from 129 to 255 repeats
  // the next byte 257 - n times: 0xFE is 254 and gives 3 copies, 0x81 is 129 and gives 128. On
  // failure the control byte counts as consumed but its data does not, so 0xFD, 4 copies into a
  // row of 3, consumes 1. A full row ends the call and leaves the remaining source for the next
  // row.
  const std::vector<UnpackCase> cases = {
      {"repeat run", {0xFE, 0xAA}, 3, 0, {0xAA, 0xAA, 0xAA}, 2},
      {"0x80 is no operation", {0x80, 0xFE, 0xAA}, 3, 0, {0xAA, 0xAA, 0xAA}, 3},
      {"literal run", {0x02, 1, 2, 3}, 3, 0, {1, 2, 3}, 4},
      {"literal then repeat", {0x00, 0x11, 0xFF, 0x22}, 3, 0, {0x11, 0x22, 0x22}, 4},
      {"stops when the row is full", {0xFF, 0x33, 0x00, 0x44}, 2, 0, {0x33, 0x33}, 2},
      {"128-byte repeat", {0x81, 0x07}, 128, 0, std::vector<uint8_t>(128, 7), 2},
      {"repeat overruns the row", {0xFD, 0xAA}, 3, 1, {}, 1},
      {"literal overruns the row", {0x03, 1, 2, 3, 4}, 3, 1, {}, 1},
      {"literal short of source", {0x03, 1, 2}, 4, 1, {}, 1},
      {"repeat without its byte", {0xFE}, 3, 1, {}, 1},
      {"no source", {}, 3, 1, {}, 0},
      {"only no-operations", {0x80, 0x80}, 1, 1, {}, 2},
      {"source ends mid-row", {0xFF, 0x01}, 3, 1, {}, 2},
  };
  for (const UnpackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Four guard bytes behind the row show a write past its end.
    std::vector<uint8_t> out(size_t(c.rowBytes) + 4, 0xEE);
    // For the case without source this pointer may be null, so the count of 0 has to stop the
    // unpacker before it reads.
    const uint8_t* src = c.source.data();
    int32_t count = int32_t(c.source.size());
    uint8_t* dst = out.data();
    // Source, count and destination are passed by address and moved forward, which lets a caller
    // unpack row after row from one buffer.
    EXPECT_EQ(UnpackRow(&src, &count, &dst, c.rowBytes), c.result);
    EXPECT_EQ(src - c.source.data(), c.consumed);
    EXPECT_EQ(count, int32_t(c.source.size()) - c.consumed);
    // Checked for failing cases too: a refused run must not push the destination beyond the row.
    EXPECT_LE(dst - out.data(), c.rowBytes);
    for (size_t i = size_t(c.rowBytes); i < out.size(); i++) EXPECT_EQ(out[i], 0xEE) << "wrote past the row";
    if (c.result == 0) {
      EXPECT_EQ(dst - out.data(), c.rowBytes);
      EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.rowBytes), c.row);
    }
  }
}

}  // namespace
