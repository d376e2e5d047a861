// cvroot: the Root and RenOut classes, the object layout they define, the
// render-output messages and tags, and the routines that gather argument lists
// into a TagList.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "corvokit/corvokit.h"

// ---------------------------------------------------------------------------
// Message ids (MSG_NEW 1 and MSG_DISPOSE 2 come from the runtime).

constexpr uint32_t MSG_ASSIGN = 4;
constexpr uint32_t MSG_GET = 5;
constexpr uint32_t MSG_WRITE = 8;
constexpr uint32_t MSG_READ = 9;
constexpr uint32_t MSG_ADDTAIL = 18;
constexpr uint32_t MSG_REMOVE = 19;
constexpr uint32_t RO_OPEN = 1300;
constexpr uint32_t RO_BEGIN = 1301;
constexpr uint32_t RO_CLOSE = 1302;
constexpr uint32_t RO_ROW = 1303;

// Render-output tags.
constexpr CvWord RO_AREA = 1351;      // pointer to the RenderArea
constexpr CvWord RO_SETUP = 1352;     // pointer to the RenderSetup of the drawing
constexpr CvWord RO_ROWINDEX = 1354;  // row number, 0 for the top row of the area
constexpr CvWord RO_ROWDATA = 1355;   // pointer to areaWidth ColorRecords

// Class ids.
constexpr uint16_t ROOT_CLASS_ID = 0;
constexpr uint16_t RENOUT_CLASS_ID = 152;

// ---------------------------------------------------------------------------
// Object layout: every object begins with the Root part, then the part of each
// class on the way down to its own.

struct RootPart {
  CvNode* successor;    // list links
  CvNode* predecessor;
  uint16_t classId;     // copied from the class record at creation
  uint8_t* labelPointer;  // the object's own label (set by RenOut); null in Root alone
};

constexpr size_t RENOUT_LABEL_SIZE = 16;

struct RenOutObject {
  RootPart root;
  uint8_t label[RENOUT_LABEL_SIZE];  // copied by MSG_ASSIGN, written by MSG_WRITE, read by MSG_READ
};

// The runtime finds an object's class through the same fields.
static_assert(offsetof(RootPart, successor) == offsetof(CvObjectHeader, node.successor));
static_assert(offsetof(RootPart, predecessor) == offsetof(CvObjectHeader, node.predecessor));
static_assert(offsetof(RootPart, classId) == offsetof(CvObjectHeader, classId));

// The object header that MSG_WRITE puts on a stream: two zero link words, the
// class id (2 bytes, lowest first), a zero word in place of labelPointer.
constexpr size_t ROOT_HEADER_BYTES = 14;

// The area one output object draws, filled by the render driver.
struct RenderArea {
  int16_t fullWidth, fullHeight;  // the whole picture area
  int16_t originX, originY;       // window position of the area's top-left pixel
  int16_t areaWidth, areaHeight;  // the part to draw; areaWidth is the row length
  uint32_t areaFlags;             // 0; copied by the output classes, never read
  void* outputObject;             // set by RO_OPEN: the object itself
};

// One pixel of a row handed to RO_ROW.
struct ColorRecord {
  uint8_t red, green, blue;
  uint8_t spare;
  uint8_t unused[20];  // not read by the output classes
};
static_assert(sizeof(ColorRecord) == 24);

// ---------------------------------------------------------------------------
// Tag gathering

// A gathered list holds at most this many pairs, the end pair included, so a
// call passes at most 49 pairs before its closing 0.
constexpr size_t MAX_TAG_PAIRS = 50;

// Gathers `count` words (tag, value, tag, value, ..., 0) into `list` (room for
// MAX_TAG_PAIRS pairs). Returns the number of pairs stored, end pair included,
// or 0 when the words hold more than 49 pairs before their closing 0 or run
// out before it; nothing past `list`'s room is ever written.
size_t GatherTags(TagItem* list, const CvWord* words, size_t count);

// The word forms of ClCreateTags and SendMsgTags: 0 or null when the words do
// not gather into a list; the runtime is then not called.
CvClass* ClCreateTagWords(long superId, const CvWord* words, size_t count);
CvResult SendMsgTagWords(void* object, uint32_t message, const CvWord* words, size_t count);

namespace cvroot_detail {

template <typename>
inline constexpr bool kUnsupported = false;

// Every argument becomes one full word: integers widen (signed ones keep their
// sign), pointers and function pointers keep every bit.
template <typename T>
CvWord ToWord(T value) {
  if constexpr (std::is_null_pointer_v<T>) {
    return 0;
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<CvWord>(value);
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return static_cast<CvWord>(value);
  } else {
    static_assert(kUnsupported<T>, "a tag word is an integer or a pointer");
    return 0;
  }
}

template <typename... Args>
std::array<CvWord, sizeof...(Args)> Words(Args... args) {
  static_assert(sizeof...(Args) <= 2 * MAX_TAG_PAIRS - 1, "at most 49 tag pairs and the closing 0");
  return {ToWord(args)...};
}

}  // namespace cvroot_detail

// ClCreateTags(superId, tag, value, ..., 0): the class record, or null.
template <typename... Args>
CvClass* ClCreateTags(long superId, Args... args) {
  auto words = cvroot_detail::Words(args...);
  return ClCreateTagWords(superId, words.data(), words.size());
}

// SendMsgTags(object, message, tag, value, ..., 0): the dispatcher's result.
template <typename... Args>
CvResult SendMsgTags(void* object, uint32_t message, Args... args) {
  auto words = cvroot_detail::Words(args...);
  return SendMsgTagWords(object, message, words.data(), words.size());
}

// ---------------------------------------------------------------------------
// The classes

// Keeps `client` (the disposal of objects reads its class table), registers it
// with the runtime and makes "Root" (id 0). 1 when the class was made, else 0.
int RegisterRootClass(CvClient* client);
// Makes "RenOut" (id 152 under Root). 1 when the class was made, else 0.
int RegisterRenOutClass();

CvResult RootDispatcher(CvClass* cls, void* object, uint32_t message, void* argument);
CvResult RenOutDispatcher(CvClass* cls, void* object, uint32_t message, void* argument);
