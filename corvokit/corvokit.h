// corvokit: the object runtime that Lantern calls.
//
// Memory with source locations and size checks, lists whose three-word header
// doubles as the two end markers, classes with one dispatcher each, objects,
// messages, tag lists and byte streams. Lantern only calls this interface; the
// runtime knows nothing of the program.
//
// Sizes that follow from the pointer width (tag words, the client record) are
// the sizeof of the real records on this machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------
// Words, tags and tag lists

// A tag list word: tags and values are pointer-sized, so a value can carry a
// pointer.
using CvWord = uintptr_t;

// A dispatcher's result: 1 or a pointer for success, 0 or null for failure.
using CvResult = intptr_t;

struct TagItem {
  CvWord tag;
  CvWord value;
};
using TagList = TagItem*;

constexpr CvWord TAG_END = 0;   // ends a tag list
constexpr CvWord TAG_LINK = 1;  // the list goes on at the TagItem array the value points to

// Tags of CvClCreate.
constexpr CvWord CLT_DISPATCHER = 10;  // value: CvDispatcher
constexpr CvWord CLT_NAME = 11;        // value: const char*, up to 15 characters
constexpr CvWord CLT_SIZE = 13;        // value: instance size in bytes, superclass parts included
constexpr CvWord CLT_ID = 14;          // value: class id
constexpr CvWord CLT_WORD = 15;        // value: class word

// Stores the value of `tag` in `*out`, 0 when the list has no such tag.
// Follows TAG_LINK; a null list has no tags.
void TagVal(const TagItem* tags, CvWord tag, CvWord* out);

// ---------------------------------------------------------------------------
// Memory

// A block of `size` bytes, zero-filled when `clear` is 1; null when there is no
// memory (or an injected failure). Works before CvInit. `path` and `line` name
// the calling module and line: they are kept with the block and shown in every
// report about it.
void* CvAlloc(const char* path, int line, size_t size, int clear);

// Releases a block from CvAlloc. `size` must be the size it was allocated with.
// A wrong size, a second release or a block that never came from CvAlloc is
// reported on standard error with both source locations (that of the release
// and that of the allocation); in strict mode (tests, sanitizer builds) the
// process then aborts.
void CvFree(const char* path, int line, void* block, size_t size);

// As CvFree, without a source location of the release.
void FreeMem(void* block, size_t size);

// Checking and fault injection, for tests and tools.
void CvSetStrict(int strict);                 // abort on a misuse (default: on in sanitizer builds)
void CvFailAllocation(long n);                // the n-th CvAlloc from now fails (1 = the next); 0 = none
void CvFailAllocationsFrom(long n);           // the n-th CvAlloc from now and every later one fail; 0 = none
long CvAllocationCount();                     // CvAlloc calls made so far (successful or not)
size_t CvLiveBlocks();                        // blocks allocated and not yet released
size_t CvReportLiveBlocks(FILE* out);         // lists every live block with path, line and size; returns the count
long CvMisuseCount();                         // misuses reported so far (wrong size, double or foreign release, overrun)
void CvReportLiveBlocksAtExit(int on);        // list the live blocks on standard error at process exit

// ---------------------------------------------------------------------------
// Lists
//
// A list header is three words: first node, a word that stays 0, last node.
// It doubles as the two end markers: walking forward from the first node, the
// node whose successor is null is the marker behind the last node; walking
// backward, the node whose predecessor is null is the marker before the first.

struct CvNode {
  CvNode* successor;
  CvNode* predecessor;
};

struct CvList {
  CvNode* head;      // first node, or the tail marker (&tail as a node) when empty
  CvNode* tail;      // always null
  CvNode* tailPred;  // last node, or the head marker (&head as a node) when empty
};

void CvNewList(CvList* list);
void CvAddTail(CvList* list, CvNode* node);
CvNode* CvRemHead(CvList* list);  // the first node unlinked, or null when empty
void CvRemove(CvNode* node);      // unlinks a node from whatever list holds it; its links become
                                  // null, so removing a node twice (or one never added) does nothing
int CvIsListEmpty(const CvList* list);

// ---------------------------------------------------------------------------
// Classes, objects, messages

struct CvClass;
struct CvClient;

// Dispatcher: (class record, object, message id, argument). For MSG_NEW the
// object argument is the class record being instantiated.
using CvDispatcher = CvResult (*)(CvClass* cls, void* object, uint32_t message, void* argument);

// The class record made by CvClCreate.
struct CvClass {
  uint16_t classId;
  CvDispatcher dispatcher;
  char name[16];
  size_t instanceSize;
  uint32_t classWord;
  CvClass* superclass;  // null for a root class
};

// The client record that the program allocates (zero-filled) and hands to
// CvInit and CvRegisterClient. The runtime fills the class table.
constexpr int CV_MAX_CLASSES = 256;
struct CvClient {
  void* windowSurface;                  // the program's WindowSurface record
  CvClass* classTable[CV_MAX_CLASSES];  // class records by class id
};

int CvInit(CvClient* client);            // nonzero on success
void CvRegisterClient(CvClient* client);  // the client whose class table receives new classes
CvClient* CvCurrentClient();              // the registered client, or null

// Creates a class under `superId` (-1: none) from the tags CLT_*. Returns the
// class record, or null (no registered client, unknown superclass, missing or
// out-of-range id, id taken, missing dispatcher, an instance size smaller than
// the superclass's, no memory). Without CLT_SIZE a class takes its
// superclass's instance size (0 for a root class). A name longer than 15
// characters is cut to 15.
CvClass* CvClCreate(long superId, const TagItem* tags);
void CvClFree();                        // releases every class made by CvClCreate
CvClass* CvFindClass(long classId);     // the class record of an id, or null

// Creates an object: the class's dispatcher gets MSG_NEW with the class record
// as its object argument and the tag list as its argument.
void* CvObjCreate(long classId, const TagItem* tags);

// The start of every object as the runtime sees it: two list links, then the
// 16-bit id of the object's class.
struct CvObjectHeader {
  CvNode node;
  uint16_t classId;
};

// Sends a message to an object: the dispatcher of the object's class is called.
// The class is found by the object's class id (the 16-bit field after the two
// list links at the start of every object). 0 for a null object or an object
// whose class id names no class.
CvResult CvSendMsg(void* object, uint32_t message, void* argument);

// Hands a message to the superclass of `cls`; 0 when there is none.
CvResult CvInherit(CvClass* cls, void* object, uint32_t message, void* argument);

// Messages the runtime knows by number.
constexpr uint32_t MSG_NEW = 1;
constexpr uint32_t MSG_DISPOSE = 2;

// ---------------------------------------------------------------------------
// Streams: byte streams over a memory buffer or a C file.

struct CvStream;
CvStream* CvOpenMemoryStream();                         // growable, empty, for writing and then reading
CvStream* CvOpenMemoryReader(const void* data, size_t size);
CvStream* CvOpenFileStream(FILE* file);                 // does not own the file
void CvCloseStream(CvStream* stream);
const uint8_t* CvStreamData(const CvStream* stream, size_t* size);  // memory streams: what was written
// Tests: once `bytes` more bytes have passed, writes and reads fail; a call that
// crosses the limit moves the bytes up to it and fails. A negative count lifts the limit.
void CvStreamFailAfter(CvStream* stream, long bytes);

int CvWrite(const void* buffer, long count, CvStream* stream);   // nonzero on success
int CvWriteI8(const void* buffer, long count, CvStream* stream);  // count 8-bit items
int CvReadI8(void* buffer, long count, CvStream* stream);    // fails when fewer than `count` bytes are left
