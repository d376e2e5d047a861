// cvclass: tag lists, the client record, classes, objects and messages.
#include <cstring>

#include "corvokit/corvokit.h"

namespace {

// A class record as the runtime keeps it: chained so that CvClFree finds every
// class, with the client whose table holds it.
struct ClassEntry {
  CvNode node;  // first, so a node is its entry
  CvClient* client;
  CvClass cls;
};

const char kModule[] = "corvokit\\cvclass";

CvClient* currentClient = nullptr;
CvList classes;
// A zeroed CvList is not a valid empty list, because the markers are addresses inside the header
// itself, so Classes() builds it on first use.
bool classesReady = false;

CvList* Classes() {
  if (!classesReady) {
    CvNewList(&classes);
    classesReady = true;
  }
  return &classes;
}

// The value of `tag` and whether the list has it at all.
bool FindTag(const TagItem* tags, CvWord tag, CvWord* out) {
  for (const TagItem* t = tags; t;) {
    if (t->tag == TAG_END) return false;
    if (t->tag == TAG_LINK) {
      // A link is a jump without return: pairs after it in the same array are not read.
      t = reinterpret_cast<const TagItem*>(t->value);
      continue;
    }
    if (t->tag == tag) {
      *out = t->value;
      return true;
    }
    ++t;
  }
  return false;
}

CvClass* ClassInTable(CvClient* client, long classId) {
  if (!client || classId < 0 || classId >= CV_MAX_CLASSES) return nullptr;
  return client->classTable[classId];
}

}  // namespace

void TagVal(const TagItem* tags, CvWord tag, CvWord* out) {
  if (!out) return;
  *out = 0;
  FindTag(tags, tag, out);
}

int CvInit(CvClient* client) {
  if (!client) return 0;
  Classes();
  return 1;
}

void CvRegisterClient(CvClient* client) { currentClient = client; }

CvClient* CvCurrentClient() { return currentClient; }

// Every check comes before the allocation, so a refused class leaves neither a block nor a table
// entry behind.
CvClass* CvClCreate(long superId, const TagItem* tags) {
  CvClient* client = currentClient;
  if (!client) return nullptr;
  CvClass* super = nullptr;
  if (superId != -1) {
    super = ClassInTable(client, superId);
    if (!super) return nullptr;
  }
  CvWord dispatcher = 0, id = 0, name = 0, size = 0, word = 0;
  if (!FindTag(tags, CLT_DISPATCHER, &dispatcher) || !dispatcher) return nullptr;
  // The id is unsigned here, so a negative value turns huge and fails the range check.
  if (!FindTag(tags, CLT_ID, &id) || id >= CV_MAX_CLASSES) return nullptr;
  if (client->classTable[id]) return nullptr;
  // Absent and zero differ: without the tag a subclass of a 40-byte class gets 40, while an
  // explicit 0 is refused below.
  if (!FindTag(tags, CLT_SIZE, &size)) size = super ? super->instanceSize : 0;
  if (super && size < super->instanceSize) return nullptr;  // the superclass parts must fit
  FindTag(tags, CLT_NAME, &name);
  FindTag(tags, CLT_WORD, &word);

  auto* entry = static_cast<ClassEntry*>(CvAlloc(kModule, __LINE__, sizeof(ClassEntry), 1));
  if (!entry) return nullptr;
  entry->client = client;
  CvClass* cls = &entry->cls;
  cls->classId = static_cast<uint16_t>(id);
  cls->dispatcher = reinterpret_cast<CvDispatcher>(dispatcher);
  // At most 15 bytes are copied into the cleared record, so the 16th stays the terminator.
  if (name) std::strncpy(cls->name, reinterpret_cast<const char*>(name), sizeof cls->name - 1);
  cls->instanceSize = size;
  cls->classWord = static_cast<uint32_t>(word);
  cls->superclass = super;
  client->classTable[id] = cls;
  CvAddTail(Classes(), &entry->node);
  return cls;
}

void CvClFree() {
  while (CvNode* node = CvRemHead(Classes())) {
    auto* entry = reinterpret_cast<ClassEntry*>(node);
    // Writes into the client record, which must therefore still exist. The slot is cleared only if
    // it still holds this class.
    if (entry->client && entry->client->classTable[entry->cls.classId] == &entry->cls) {
      entry->client->classTable[entry->cls.classId] = nullptr;
    }
    CvFree(kModule, __LINE__, entry, sizeof(ClassEntry));
  }
}

CvClass* CvFindClass(long classId) { return ClassInTable(currentClient, classId); }

void* CvObjCreate(long classId, const TagItem* tags) {
  CvClass* cls = CvFindClass(classId);
  if (!cls) return nullptr;
  // The record goes in twice: `cls` changes as CvInherit climbs, while the object argument keeps
  // naming the class whose instance size must be allocated.
  CvResult r = cls->dispatcher(cls, cls, MSG_NEW, const_cast<TagItem*>(tags));
  return reinterpret_cast<void*>(r);
}

CvResult CvSendMsg(void* object, uint32_t message, void* argument) {
  if (!object) return 0;
  // The lookup uses the client registered now, not the one current when the object was made.
  CvClass* cls = CvFindClass(static_cast<CvObjectHeader*>(object)->classId);
  if (!cls) return 0;
  return cls->dispatcher(cls, object, message, argument);
}

CvResult CvInherit(CvClass* cls, void* object, uint32_t message, void* argument) {
  if (!cls || !cls->superclass) return 0;
  CvClass* super = cls->superclass;
  // Passing `super` as the class lets that dispatcher inherit in turn from its own superclass;
  // passing `cls` would call it again endlessly.
  return super->dispatcher(super, object, message, argument);
}
