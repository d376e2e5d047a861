/*
 * Drives the class runtime and its two built-in classes, Root and RenOut, by sending messages to
 * objects and checking results, bytes and block counts. The fixture builds a fresh client with
 * both classes for each test and takes it down again in reverse, so a leaked object or class shows
 * up as a changed live count. A derived test class records the tag lists that reach its
 * dispatcher, which shows what the gathering calls pass on. What a nonzero result holds depends on
 * the message: an address for get, write and read, a plain 1 for the render output messages.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "corvokit/corvokit.h"
#include "cvroot/cvroot.h"

namespace {

constexpr uint16_t kTestClassId = 200;
constexpr uint32_t kRecordMsg = 77;

// An output class of the tests' own, larger than RenOut, that records the tag
// lists of kRecordMsg and hands every other message on.
struct TestOutput {
  // Must stay the first member: the inherited dispatchers get the same object pointer and treat it
  // as a RenOutObject.
  RenOutObject renOut;
  uint8_t extra[380];
};

// Kept at file scope because a dispatcher receives nothing that leads back to the test; SetUp
// empties both.
std::vector<TagItem> recorded;
int recordCalls = 0;

// Copies pairs up to TAG_END without following TAG_LINK, so a link would be recorded like an
// ordinary pair. Passing on cls lets CvInherit continue from this class's superclass.
CvResult TestDispatcher(CvClass* cls, void* object, uint32_t message, void* argument) {
  if (message == kRecordMsg) {
    ++recordCalls;
    recorded.clear();
    for (auto* t = static_cast<TagItem*>(argument); t->tag != TAG_END; ++t) recorded.push_back(*t);
    return 1;
  }
  return CvInherit(cls, object, message, argument);
}

class CvRoot : public ::testing::Test {
 protected:
  // The first count is taken before the client is allocated, so TearDown can expect it back once
  // everything is gone. Root is registered before RenOut, which cannot be registered without it.
  void SetUp() override {
    liveAtStart = CvLiveBlocks();
    client = static_cast<CvClient*>(CvAlloc("\\test\\cvroot", __LINE__, sizeof(CvClient), 1));
    ASSERT_TRUE(CvInit(client));
    ASSERT_EQ(RegisterRootClass(client), 1);
    ASSERT_EQ(RegisterRenOutClass(), 1);
    recorded.clear();
    recordCalls = 0;
    misuses = CvMisuseCount();
    liveBefore = CvLiveBlocks();
  }
  // The order matters: objects go first because disposing of them needs their classes, then the
  // classes, then the registration of the client, and last the client's memory. Only after that
  // can the live count match the one from the start.
  void TearDown() override {
    for (void* o : objects) CvSendMsg(o, MSG_DISPOSE, nullptr);
    EXPECT_EQ(CvMisuseCount(), misuses);
    CvClFree();
    CvRegisterClient(nullptr);
    FreeMem(client, sizeof(CvClient));
    EXPECT_EQ(CvLiveBlocks(), liveAtStart) << "every object and class released";
  }
  // The object is remembered and disposed of in TearDown, so a test must not dispose of it itself.
  // A failed creation returns null and is not remembered.
  RenOutObject* MakeRenOut() {
    auto* o = static_cast<RenOutObject*>(CvObjCreate(RENOUT_CLASS_ID, nullptr));
    if (o) objects.push_back(o);
    return o;
  }
  // The class is created on the first call in a test and found by its id afterwards, so several
  // objects share one class. CvClFree in TearDown removes it, and the next test that needs it
  // makes it anew.
  TestOutput* MakeTestOutput() {
    if (!CvFindClass(kTestClassId) &&
        !ClCreateTags(RENOUT_CLASS_ID, CLT_DISPATCHER, &TestDispatcher, CLT_NAME, "TestOutput", CLT_ID,
                      kTestClassId, CLT_SIZE, sizeof(TestOutput), TAG_END))
      return nullptr;
    auto* o = static_cast<TestOutput*>(CvObjCreate(kTestClassId, nullptr));
    if (o) objects.push_back(o);
    return o;
  }

  CvClient* client = nullptr;
  std::vector<void*> objects;
  long misuses = 0;
  size_t liveBefore = 0;   // after the two classes were made
  size_t liveAtStart = 0;
};

std::string StreamBytes(CvStream* s) {
  size_t n = 0;
  const uint8_t* d = CvStreamData(s, &n);
  return std::string(reinterpret_cast<const char*>(d), n);
}

TEST_F(CvRoot, RegisteredClasses) {
  CvClass* root = client->classTable[ROOT_CLASS_ID];
  CvClass* renOut = client->classTable[RENOUT_CLASS_ID];
  ASSERT_NE(root, nullptr);
  ASSERT_NE(renOut, nullptr);
  EXPECT_STREQ(root->name, "Root");
  EXPECT_EQ(root->dispatcher, &RootDispatcher);
  EXPECT_EQ(root->instanceSize, 0u);
  EXPECT_EQ(root->classWord, 0u);
  EXPECT_STREQ(renOut->name, "RenOut");
  EXPECT_EQ(renOut->dispatcher, &RenOutDispatcher);
  EXPECT_EQ(renOut->instanceSize, sizeof(RenOutObject));
  EXPECT_EQ(renOut->superclass, root);
  EXPECT_EQ(CvCurrentClient(), client);
}

TEST_F(CvRoot, RegistrationFailures) {
  // Drops the classes made by SetUp. The test has to end with both registered again, in the state
  // the fixture set up.
  CvClFree();
  EXPECT_EQ(RegisterRenOutClass(), 0) << "RenOut needs Root first";
  // Only the next allocation fails. The second attempt must then succeed, so a failed registration
  // may leave nothing behind that blocks a retry.
  CvFailAllocation(1);
  EXPECT_EQ(RegisterRootClass(client), 0);
  EXPECT_EQ(RegisterRootClass(client), 1);
  EXPECT_EQ(RegisterRenOutClass(), 1);
}

TEST_F(CvRoot, NewRenOutIsClearedAndPointsAtItsLabel) {
  RenOutObject* o = MakeRenOut();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->root.classId, RENOUT_CLASS_ID);
  // The pointer leads into the object itself, so each object needs its own value and a bytewise
  // copy of another object would make it wrong.
  EXPECT_EQ(o->root.labelPointer, o->label);
  EXPECT_EQ(o->root.successor, nullptr);
  for (uint8_t b : o->label) EXPECT_EQ(b, 0);

  char* text = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&text, &len);
  CvReportLiveBlocks(out);
  std::fclose(out);
  std::string report(text, len);
  std::free(text);
  std::string expected = std::to_string(sizeof(RenOutObject)) + " bytes allocated at \\v3\\cvroot\\cvroot (127)";
  EXPECT_NE(report.find(expected), std::string::npos) << report;
}

TEST_F(CvRoot, CreationFailures) {
  CvFailAllocation(1);
  EXPECT_EQ(MakeRenOut(), nullptr);
  // Root alone has no instance size, so it has no room for its own part.
  EXPECT_EQ(CvObjCreate(ROOT_CLASS_ID, nullptr), nullptr);
}

// Strict mode aborts on a release with the wrong size, so reaching the
// teardown's block count proves each object went back with its class's size.
TEST_F(CvRoot, DisposeUsesTheClassInstanceSize) {
  ASSERT_NE(MakeRenOut(), nullptr);
  TestOutput* t = MakeTestOutput();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->renOut.root.classId, kTestClassId);
  EXPECT_EQ(t->renOut.root.labelPointer, t->renOut.label);
  EXPECT_EQ(CvLiveBlocks(), liveBefore + 3);  // two objects and the test class
}

TEST_F(CvRoot, GetAnswersQueriesUntilAnUnknownOne) {
  RenOutObject* o = MakeRenOut();
  CvClass* root = client->classTable[ROOT_CLASS_ID];
  CvWord dispatcher = 0;
  // Filled with 15 letters, so the comparison with "Root" only holds if the closing zero is copied
  // too.
  char name[16] = "xxxxxxxxxxxxxxx";
  uint16_t id = 0xFFFF;
  uint32_t word = 0xFFFFFFFF;
  TagItem more[] = {{CLT_WORD, reinterpret_cast<CvWord>(&word)}, {TAG_END, 0}};
  TagItem queries[] = {{CLT_DISPATCHER, reinterpret_cast<CvWord>(&dispatcher)},
                       {CLT_NAME, reinterpret_cast<CvWord>(name)},
                       {CLT_ID, reinterpret_cast<CvWord>(&id)},
                       {TAG_LINK, reinterpret_cast<CvWord>(more)}};
  // The result is the address of the item that ended the walk. The link leads from queries into
  // more, whose second item is the TAG_END, so &more[1] comes back and not an item of queries.
  EXPECT_EQ(RootDispatcher(root, o, MSG_GET, queries), reinterpret_cast<CvResult>(&more[1]));
  EXPECT_EQ(dispatcher, reinterpret_cast<CvWord>(&RootDispatcher));
  EXPECT_STREQ(name, "Root");
  EXPECT_EQ(id, ROOT_CLASS_ID);
  EXPECT_EQ(word, 0u);

  uint16_t id2 = 0xFFFF;
  size_t size = 123;
  char name2[16] = {};
  TagItem failing[] = {{CLT_ID, reinterpret_cast<CvWord>(&id2)},
                       {CLT_SIZE, reinterpret_cast<CvWord>(&size)},
                       {CLT_NAME, reinterpret_cast<CvWord>(name2)},
                       {TAG_END, 0}};
  // Sent to a RenOut object, the query still yields Root's id: the message is passed up, and the
  // class that answers describes itself. CLT_SIZE is not answered, so the walk stops there with 0,
  // size keeps its 123 and the name is never reached.
  EXPECT_EQ(CvSendMsg(o, MSG_GET, failing), 0);
  EXPECT_EQ(id2, ROOT_CLASS_ID) << "the query before the unknown one is answered";
  EXPECT_EQ(size, 123u);
  EXPECT_EQ(name2[0], '\0') << "the query after it is not";
}

TEST_F(CvRoot, AssignOfRootAcceptsOnlyAnEmptyList) {
  CvClass* root = client->classTable[ROOT_CLASS_ID];
  RootPart bare{};
  TagItem empty[] = {{TAG_END, 0}};
  TagItem linked[] = {{TAG_LINK, reinterpret_cast<CvWord>(empty)}};
  TagItem any[] = {{CLT_ID, 0}, {TAG_END, 0}};
  // As with the get message, success is the address of the closing item, also when it is reached
  // through a link. The first real tag gives 0.
  EXPECT_EQ(RootDispatcher(root, &bare, MSG_ASSIGN, empty), reinterpret_cast<CvResult>(&empty[0]));
  EXPECT_EQ(RootDispatcher(root, &bare, MSG_ASSIGN, linked), reinterpret_cast<CvResult>(&empty[0]));
  EXPECT_EQ(RootDispatcher(root, &bare, MSG_ASSIGN, any), 0);
  EXPECT_EQ(RootDispatcher(root, &bare, 999, nullptr), 0);
}

TEST_F(CvRoot, AssignOfRenOutCopiesTheLabelOnly) {
  RenOutObject* a = MakeRenOut();
  RenOutObject* b = MakeRenOut();
  std::memcpy(b->label, "0123456789abcdef", 16);
  // Cleared in the source so that a copied pointer would show. Afterwards a must still point at
  // its own label and keep its class id.
  b->root.labelPointer = nullptr;
  // For RenOut the argument is another object, not a tag list. The result is 0 although the label
  // was copied, so it cannot be used to tell success.
  EXPECT_EQ(CvSendMsg(a, MSG_ASSIGN, b), 0);
  EXPECT_EQ(std::memcmp(a->label, "0123456789abcdef", 16), 0);
  EXPECT_EQ(a->root.labelPointer, a->label);
  EXPECT_EQ(a->root.classId, RENOUT_CLASS_ID);
}

TEST_F(CvRoot, WriteOfRenOutIsHeaderThenLabel) {
  RenOutObject* o = MakeRenOut();
  std::memcpy(o->label, "LABEL-0123456789", 16);
  CvStream* s = CvOpenMemoryStream();
  EXPECT_EQ(CvSendMsg(o, MSG_WRITE, s), reinterpret_cast<CvResult>(o));
  std::string expected(8, '\0');
  // The header is 8 + 2 + 4 = 14 bytes and the label 16, 30 in all. The explicit length 2 is
  // needed because a string built from the bare literal would end at its zero byte.
  expected += std::string("\x98\x00", 2) + std::string(4, '\0') + "LABEL-0123456789";
  EXPECT_EQ(StreamBytes(s), expected);
  EXPECT_EQ(expected.size(), ROOT_HEADER_BYTES + RENOUT_LABEL_SIZE);
  CvCloseStream(s);
}

TEST_F(CvRoot, WriteStopsAtTheFirstFailure) {
  RenOutObject* o = MakeRenOut();
  std::memcpy(o->label, "LABEL-0123456789", 16);
  // Limits inside the header: the Root part fails and no label byte follows.
  // A limit inside the label fails the label write.
  struct Case { long limit; size_t written; } cases[] = {{0, 0}, {5, 5}, {8, 8}, {9, 9}, {10, 10}, {13, 13}, {20, 20}};
  // Limits up to 13 fall inside the 14 header bytes; 20 lets the header and six label bytes
  // through. Whatever passed before the failure stays in the stream, so a result of 0 does not
  // mean that nothing was written.
  for (const Case& c : cases) {
    CvStream* s = CvOpenMemoryStream();
    CvStreamFailAfter(s, c.limit);
    EXPECT_EQ(CvSendMsg(o, MSG_WRITE, s), 0) << c.limit;
    EXPECT_EQ(StreamBytes(s).size(), c.written) << c.limit;
    CvCloseStream(s);
  }
}

TEST_F(CvRoot, ReadOfRootConsumesNothingAndRenOutReadsItsLabel) {
  CvClass* root = client->classTable[ROOT_CLASS_ID];
  RootPart bare{};
  // 17 bytes: one read by hand to show that Root took nothing, then 16 for the label. Writing puts
  // a header in front but reading starts at the label, so the 14 header bytes of a written object
  // have to be taken off before this message is sent.
  CvStream* s = CvOpenMemoryReader("ABCDEFGHIJKLMNOPQ", 17);
  EXPECT_EQ(RootDispatcher(root, &bare, MSG_READ, s), reinterpret_cast<CvResult>(&bare));
  char first = 0;
  ASSERT_TRUE(CvReadI8(&first, 1, s));
  EXPECT_EQ(first, 'A');

  RenOutObject* o = MakeRenOut();
  EXPECT_EQ(CvSendMsg(o, MSG_READ, s), reinterpret_cast<CvResult>(o));
  EXPECT_EQ(std::memcmp(o->label, "BCDEFGHIJKLMNOPQ", 16), 0);
  EXPECT_EQ(CvSendMsg(o, MSG_READ, s), 0) << "nothing left";
  CvCloseStream(s);
}

TEST_F(CvRoot, AddTailAndRemove) {
  RenOutObject* a = MakeRenOut();
  RenOutObject* b = MakeRenOut();
  CvList list;
  CvNewList(&list);
  // Cleared to show that adding to a list sets the pointer to the object's own label again.
  a->root.labelPointer = nullptr;
  EXPECT_EQ(CvSendMsg(a, MSG_ADDTAIL, &list), 0);
  EXPECT_EQ(CvSendMsg(b, MSG_ADDTAIL, &list), 0);
  EXPECT_EQ(CvSendMsg(b, MSG_ADDTAIL, nullptr), 0);  // no list: nothing happens
  EXPECT_EQ(a->root.labelPointer, a->label);
  // The list holds the objects' own addresses, so the node links lie at the start of each object
  // and no separate node is allocated. An object can therefore be in only one list at a time.
  EXPECT_EQ(list.head, reinterpret_cast<CvNode*>(a));
  EXPECT_EQ(list.tailPred, reinterpret_cast<CvNode*>(b));
  EXPECT_EQ(CvSendMsg(a, MSG_REMOVE, nullptr), 0);
  EXPECT_EQ(list.head, reinterpret_cast<CvNode*>(b));
  EXPECT_EQ(CvSendMsg(b, MSG_REMOVE, nullptr), 0);
  EXPECT_TRUE(CvIsListEmpty(&list));
  EXPECT_EQ(CvSendMsg(b, MSG_REMOVE, nullptr), 0);  // a second removal is harmless
}

TEST_F(CvRoot, RenderOutputProtocolOfABareRenOut) {
  RenOutObject* o = MakeRenOut();
  RenderArea area{};
  area.areaWidth = 2;
  ColorRecord row[2] = {{10, 20, 30, 0, {}}, {40, 50, 60, 0, {}}};
  // Opening needs an area: it gets the object stored in outputObject and the result is 1. The same
  // message without RO_AREA gives 0 below. The row data must come through unchanged.
  EXPECT_EQ(SendMsgTags(o, RO_OPEN, RO_AREA, &area, RO_SETUP, nullptr, TAG_END), 1);
  EXPECT_EQ(area.outputObject, o);
  EXPECT_EQ(SendMsgTags(o, RO_BEGIN, TAG_END), 1);
  EXPECT_EQ(SendMsgTags(o, RO_ROW, RO_ROWINDEX, 0, RO_ROWDATA, row, TAG_END), 1);
  EXPECT_EQ(row[1].blue, 60);
  EXPECT_EQ(SendMsgTags(o, RO_CLOSE, TAG_END), 1);
  EXPECT_EQ(SendMsgTags(o, RO_OPEN, RO_SETUP, nullptr, TAG_END), 0) << "no area: not ready";
  EXPECT_EQ(CvSendMsg(o, 999, nullptr), 0) << "unknown messages reach Root";
}

// An even index makes a tag and an odd one its value: 96 gives 1048 and 97 gives 3 * 48 = 144.
// With the closing 0 that is 99 words.
template <size_t... I>
CvResult Send49Pairs(void* object, std::index_sequence<I...>) {
  // Pairs (1000 + k, 3k) for k = 0..48, then the closing 0.
  return SendMsgTags(object, kRecordMsg, (I % 2 == 0 ? CvWord(1000 + I / 2) : CvWord(3 * (I / 2)))..., TAG_END);
}

// The largest list that is accepted; the next test shows that one pair more is refused.
TEST_F(CvRoot, FortyNinePairsReachTheRuntimeWhole) {
  TestOutput* o = MakeTestOutput();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Send49Pairs(o, std::make_index_sequence<98>{}), 1);
  ASSERT_EQ(recorded.size(), 49u);
  for (size_t k = 0; k < 49; ++k) {
    EXPECT_EQ(recorded[k].tag, 1000 + k);
    EXPECT_EQ(recorded[k].value, 3 * k);
  }
}

TEST_F(CvRoot, GatheringRefusesWhatDoesNotFit) {
  TestOutput* o = MakeTestOutput();
  ASSERT_NE(o, nullptr);
  std::vector<CvWord> words;
  // Makes the pairs (100, 0), (101, 1) and so on, 101 words with the closing 0. The first value is
  // 0 as well, but only a 0 in the place of a tag ends a list.
  for (CvWord k = 0; k < 50; ++k) words.insert(words.end(), {100 + k, k});
  words.push_back(TAG_END);
  EXPECT_EQ(SendMsgTagWords(o, kRecordMsg, words.data(), words.size()), 0) << "50 pairs";
  // Six words are three whole pairs with no end in reach. Five stop at tag 102, whose value lies
  // beyond the given count. Both are refused as a whole, and no shortened list is sent.
  EXPECT_EQ(SendMsgTagWords(o, kRecordMsg, words.data(), 6), 0) << "no closing 0";
  EXPECT_EQ(SendMsgTagWords(o, kRecordMsg, words.data(), 5), 0) << "a tag without its value";
  EXPECT_EQ(recordCalls, 0) << "the runtime is not called";
  EXPECT_EQ(ClCreateTagWords(ROOT_CLASS_ID, words.data(), words.size()), nullptr);

  // Words after the closing 0 are not looked at.
  CvWord early[] = {5, 6, TAG_END, 7};
  EXPECT_EQ(SendMsgTagWords(o, kRecordMsg, early, 4), 1);
  ASSERT_EQ(recorded.size(), 1u);
}

TEST_F(CvRoot, TagWordsKeepPointersAndSigns) {
  TestOutput* o = MakeTestOutput();
  ASSERT_NE(o, nullptr);
  int local = 0;
  // The -1 must be widened with its sign, so that every bit of the word is set. The null pointer
  // becomes a 0 in a value's place, which does not end the list.
  EXPECT_EQ(SendMsgTags(o, kRecordMsg, 1, &local, 2, -1, 3, &TestDispatcher, 4, nullptr, TAG_END), 1);
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_EQ(recorded[0].value, reinterpret_cast<CvWord>(&local));
  EXPECT_EQ(recorded[1].value, ~CvWord(0));
  EXPECT_EQ(recorded[2].value, reinterpret_cast<CvWord>(&TestDispatcher));
  EXPECT_EQ(recorded[3].value, 0u);
}

}  // namespace
