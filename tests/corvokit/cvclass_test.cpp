/*
 * Tests tag lists, class registration and message dispatch with two recording dispatchers. Base
 * acts as a root class that allocates and frees objects, while Derived answers one message itself
 * and passes the rest up through CvInherit. Both append to the shared calls list before doing
 * anything else, so a test can check who was called, in which order and with which arguments. The
 * fixture gives each test a new registered client and an empty list, and its Make helper builds
 * the tag list for CvClCreate.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "corvokit/corvokit.h"

namespace {

struct Call {
  CvClass* cls;
  void* object;
  uint32_t message;
  void* argument;
  char who;
};
std::vector<Call> calls;

struct TestObject {
  CvObjectHeader header;
  int payload;
};

// For MSG_NEW the object is the record of the class being instantiated, which may be a subclass of
// cls. Size and id are therefore taken from that record, so an object of class 200 gets 200 in its
// header although class 3 allocates it.
CvResult Base(CvClass* cls, void* object, uint32_t message, void* argument) {
  calls.push_back({cls, object, message, argument, 'B'});
  if (message == MSG_NEW) {
    auto* k = static_cast<CvClass*>(object);
    auto* o = static_cast<TestObject*>(CvAlloc("\\test\\base", 1, k->instanceSize, 1));
    if (o) o->header.classId = k->classId;
    return reinterpret_cast<CvResult>(o);
  }
  if (message == MSG_DISPOSE) {
    // The size comes from the class table through the object's id, so an object must be disposed
    // of while its class is still registered.
    FreeMem(object, CvFindClass(static_cast<TestObject*>(object)->header.classId)->instanceSize);
    return 0;
  }
  // Makes an answer from the root recognisable: message 60 returns 160, which cannot be mistaken
  // for Derived's 7.
  return 100 + message;
}

CvResult Derived(CvClass* cls, void* object, uint32_t message, void* argument) {
  calls.push_back({cls, object, message, argument, 'D'});
  if (message == 50) return 7;
  return CvInherit(cls, object, message, argument);
}

class CvClasses : public ::testing::Test {
 protected:
  void SetUp() override {
    client = new CvClient{};
    ASSERT_TRUE(CvInit(client));
    CvRegisterClient(client);
    calls.clear();
  }
  void TearDown() override {
    // CvClFree takes no client and empties the registered one's class table, so it has to run
    // before the client is unregistered and deleted.
    CvClFree();
    CvRegisterClient(nullptr);
    delete client;
  }
  CvClass* Make(long super, CvDispatcher d, CvWord id, CvWord size, const char* name = "X") {
    TagItem tags[] = {{CLT_DISPATCHER, reinterpret_cast<CvWord>(d)},
                      {CLT_NAME, reinterpret_cast<CvWord>(name)},
                      {CLT_ID, id},
                      {CLT_SIZE, size},
                      {TAG_END, 0}};
    return CvClCreate(super, tags);
  }
  CvClient* client = nullptr;
};

TEST(CvTags, TagValFollowsLinksAndStopsAtEnd) {
  // Tag 40 lies behind the end tag and tag 20 behind the link, so neither may be found: a link
  // continues in the other list and does not come back.
  TagItem second[] = {{30, 3}, {TAG_END, 0}, {40, 4}};
  TagItem first[] = {{10, 1}, {TAG_LINK, reinterpret_cast<CvWord>(second)}, {20, 2}};
  struct Case { CvWord tag, expected; } cases[] = {{10, 1}, {30, 3}, {20, 0}, {40, 0}, {99, 0}};
  for (const Case& c : cases) {
    // Starts at a value no case expects, which proves that a missing tag writes 0 and does not
    // leave the variable alone.
    CvWord v = 123;
    TagVal(first, c.tag, &v);
    EXPECT_EQ(v, c.expected) << c.tag;
  }
  CvWord v = 5;
  TagVal(nullptr, 10, &v);
  EXPECT_EQ(v, 0u);
}

TEST_F(CvClasses, CreateFillsRecordAndTable) {
  TagItem tags[] = {{CLT_WORD, 0xABCD},
                    {CLT_DISPATCHER, reinterpret_cast<CvWord>(&Base)},
                    {CLT_ID, 7},
                    {CLT_NAME, reinterpret_cast<CvWord>("AVeryLongClassNameIndeed")},
                    {CLT_SIZE, 40},
                    {TAG_END, 0}};
  CvClass* k = CvClCreate(-1, tags);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->classId, 7);
  EXPECT_EQ(k->dispatcher, &Base);
  EXPECT_STREQ(k->name, "AVeryLongClassN");  // cut to 15 characters
  EXPECT_EQ(k->instanceSize, 40u);
  EXPECT_EQ(k->classWord, 0xABCDu);
  EXPECT_EQ(k->superclass, nullptr);
  EXPECT_EQ(client->classTable[7], k);
  EXPECT_EQ(CvFindClass(7), k);
  CvClFree();
  EXPECT_EQ(client->classTable[7], nullptr);
}

TEST_F(CvClasses, RefusedCreations) {
  // This class must succeed first: it occupies id 1 for the next check and is the 32-byte
  // superclass that the 16-byte request is measured against.
  ASSERT_NE(Make(-1, &Base, 1, 32), nullptr);
  EXPECT_EQ(Make(-1, &Base, 1, 32), nullptr) << "id taken";
  EXPECT_EQ(Make(5, &Derived, 2, 32), nullptr) << "unknown superclass";
  EXPECT_EQ(Make(-1, nullptr, 3, 32), nullptr) << "no dispatcher";
  EXPECT_EQ(Make(-1, &Base, CV_MAX_CLASSES, 32), nullptr) << "id out of range";
  EXPECT_EQ(Make(1, &Derived, 4, 16), nullptr) << "smaller than its superclass";
  TagItem noId[] = {{CLT_DISPATCHER, reinterpret_cast<CvWord>(&Base)}, {TAG_END, 0}};
  EXPECT_EQ(CvClCreate(-1, noId), nullptr) << "no id";
  CvFailAllocation(1);
  EXPECT_EQ(Make(-1, &Base, 6, 32), nullptr) << "no memory";
  CvFailAllocation(0);
  CvRegisterClient(nullptr);
  EXPECT_EQ(Make(-1, &Base, 8, 32), nullptr) << "no client";
  // Registered again so that TearDown's CvClFree works on this client and releases class 1.
  CvRegisterClient(client);
}

TEST_F(CvClasses, SizeDefaultsToSuperclass) {
  ASSERT_NE(Make(-1, &Base, 1, 48), nullptr);
  // Neither CLT_SIZE nor CLT_NAME is given, so the size must come from class 1 and the name must
  // be empty.
  TagItem tags[] = {{CLT_DISPATCHER, reinterpret_cast<CvWord>(&Derived)}, {CLT_ID, 2}, {TAG_END, 0}};
  CvClass* d = CvClCreate(1, tags);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->instanceSize, 48u);
  EXPECT_EQ(d->name[0], '\0');
}

TEST_F(CvClasses, ObjectsAndMessagesGoThroughTheClassChain) {
  CvClass* base = Make(-1, &Base, 3, sizeof(TestObject));
  CvClass* derived = Make(3, &Derived, 200, sizeof(TestObject));
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->superclass, base);

  TagItem creation[] = {{TAG_END, 0}};
  auto* o = static_cast<TestObject*>(CvObjCreate(200, creation));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->header.classId, 200);
  // MSG_NEW reaches the class's own dispatcher with the class record as the
  // object, and the superclass sees the same record and argument.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].who, 'D');
  EXPECT_EQ(calls[0].object, derived);
  EXPECT_EQ(calls[0].argument, creation);
  EXPECT_EQ(calls[1].who, 'B');
  EXPECT_EQ(calls[1].cls, base);
  EXPECT_EQ(calls[1].object, derived);

  int arg = 0;
  EXPECT_EQ(CvSendMsg(o, 50, &arg), 7);  // answered by the subclass
  EXPECT_EQ(CvSendMsg(o, 60, &arg), 160);  // handed to the superclass
  EXPECT_EQ(calls.back().object, o);
  EXPECT_EQ(calls.back().argument, &arg);
  // Calling CvInherit with the root's own record leaves nowhere to go, and the answer is 0, not
  // Base's 160.
  EXPECT_EQ(CvInherit(base, o, 60, nullptr), 0);  // a root class has no superclass

  EXPECT_EQ(CvSendMsg(nullptr, 60, nullptr), 0);
  EXPECT_EQ(CvObjCreate(99, nullptr), nullptr);
  // An object whose id has no registered class must be answered with 0, without a dispatcher being
  // called.
  TestObject stray{};
  stray.header.classId = 99;
  EXPECT_EQ(CvSendMsg(&stray, 60, nullptr), 0);

  // Derived passes this on to Base, which frees the object; it has to happen here, before TearDown
  // removes the class records Base looks up.
  CvSendMsg(o, MSG_DISPOSE, nullptr);
}

}  // namespace
