// cvroot: the Root and RenOut classes and the tag-gathering routines.
#include "cvroot/cvroot.h"

#include <cstring>

namespace {

const char kModule[] = "\\v3\\cvroot\\cvroot";
constexpr int kRootAllocLine = 127;

CvClient* rootClient = nullptr;  // whose class table the disposal reads
CvClass* rootClass = nullptr;

// Walks a query or assignment list: TAG_LINK goes on at its target, TAG_END
// ends the walk. `each` answers one pair and returns false to fail the walk.
// The result is the address of the end pair, or 0 on failure.
template <typename Each>
CvResult WalkTags(TagItem* tags, Each each) {
  for (TagItem* t = tags; t;) {
    if (t->tag == TAG_END) return reinterpret_cast<CvResult>(t);
    if (t->tag == TAG_LINK) {
      t = reinterpret_cast<TagItem*>(t->value);
      continue;
    }
    if (!each(*t)) return 0;
    ++t;
  }
  return 0;  // a null list has no end pair
}

bool AnswerQuery(CvClass* cls, const TagItem& query) {
  void* place = reinterpret_cast<void*>(query.value);
  if (!place) return false;
  switch (query.tag) {
    case CLT_DISPATCHER: {
      CvWord word = reinterpret_cast<CvWord>(cls->dispatcher);
      std::memcpy(place, &word, sizeof word);
      return true;
    }
    case CLT_NAME:
      std::memcpy(place, cls->name, std::strlen(cls->name) + 1);
      return true;
    case CLT_ID:
      std::memcpy(place, &cls->classId, sizeof cls->classId);
      return true;
    case CLT_WORD:
      std::memcpy(place, &cls->classWord, sizeof cls->classWord);
      return true;
    default:
      return false;
  }
}

CvResult WriteHeader(const RootPart* object, CvStream* stream) {
  const uint8_t zeros[8] = {};
  const uint8_t id[2] = {uint8_t(object->classId & 0xFF), uint8_t(object->classId >> 8)};
  if (!CvWrite(zeros, 8, stream)) return 0;
  if (!CvWrite(id, 2, stream)) return 0;
  if (!CvWrite(zeros, 4, stream)) return 0;
  return reinterpret_cast<CvResult>(object);
}

}  // namespace

size_t GatherTags(TagItem* list, const CvWord* words, size_t count) {
  size_t pairs = 0;
  size_t i = 0;
  while (i < count) {
    CvWord tag = words[i++];
    if (tag == TAG_END) {
      list[pairs] = TagItem{TAG_END, 0};
      return pairs + 1;
    }
    // More than 49 pairs would leave no room for the end pair: the call fails
    // rather than run past the list.
    if (pairs == MAX_TAG_PAIRS - 1 || i == count) return 0;
    list[pairs++] = TagItem{tag, words[i++]};
  }
  return 0;  // the words ran out before the closing 0
}

CvClass* ClCreateTagWords(long superId, const CvWord* words, size_t count) {
  TagItem list[MAX_TAG_PAIRS];
  if (!GatherTags(list, words, count)) return nullptr;
  return CvClCreate(superId, list);
}

CvResult SendMsgTagWords(void* object, uint32_t message, const CvWord* words, size_t count) {
  TagItem list[MAX_TAG_PAIRS];
  if (!GatherTags(list, words, count)) return 0;
  return CvSendMsg(object, message, list);
}

int RegisterRootClass(CvClient* client) {
  rootClient = client;
  CvRegisterClient(client);
  TagItem tags[] = {{CLT_WORD, 0},
                    {CLT_DISPATCHER, reinterpret_cast<CvWord>(&RootDispatcher)},
                    {CLT_ID, ROOT_CLASS_ID},
                    {CLT_NAME, reinterpret_cast<CvWord>("Root")},
                    {TAG_END, 0}};
  rootClass = CvClCreate(-1, tags);
  return rootClass != nullptr;
}

int RegisterRenOutClass() {
  return ClCreateTags(ROOT_CLASS_ID, CLT_DISPATCHER, &RenOutDispatcher, CLT_NAME, "RenOut", CLT_ID,
                      RENOUT_CLASS_ID, CLT_SIZE, sizeof(RenOutObject), TAG_END) != nullptr;
}

CvResult RootDispatcher(CvClass* cls, void* object, uint32_t message, void* argument) {
  auto* self = static_cast<RootPart*>(object);
  switch (message) {
    case MSG_NEW: {
      auto* made = static_cast<CvClass*>(object);
      // A class without a size of its own ("Root" alone has none) cannot hold
      // the Root part: refuse rather than write past the block.
      if (!made || made->instanceSize < sizeof(RootPart)) return 0;
      auto* o = static_cast<RootPart*>(CvAlloc(kModule, kRootAllocLine, made->instanceSize, 1));
      if (o) o->classId = made->classId;
      return reinterpret_cast<CvResult>(o);
    }
    case MSG_DISPOSE: {
      if (!self || !rootClient || self->classId >= CV_MAX_CLASSES) return 0;
      CvClass* own = rootClient->classTable[self->classId];
      if (own) FreeMem(self, own->instanceSize);
      return 0;
    }
    case MSG_ASSIGN:
      return WalkTags(static_cast<TagItem*>(argument), [](const TagItem&) { return false; });
    case MSG_GET:
      return WalkTags(static_cast<TagItem*>(argument),
                      [cls](const TagItem& query) { return AnswerQuery(cls, query); });
    case MSG_WRITE:
      return self ? WriteHeader(self, static_cast<CvStream*>(argument)) : 0;
    case MSG_READ:
      return reinterpret_cast<CvResult>(object);  // the header carries nothing to restore
    default:
      return 0;
  }
}

CvResult RenOutDispatcher(CvClass* cls, void* object, uint32_t message, void* argument) {
  auto* self = static_cast<RenOutObject*>(object);
  switch (message) {
    case MSG_NEW: {
      auto* made = static_cast<CvClass*>(object);
      if (!made || made->instanceSize < sizeof(RenOutObject)) return 0;
      CvResult r = CvInherit(cls, object, MSG_NEW, argument);
      if (r) {
        auto* o = reinterpret_cast<RenOutObject*>(r);
        o->root.labelPointer = o->label;
      }
      return r;
    }
    case MSG_ASSIGN: {
      auto* from = static_cast<const RenOutObject*>(argument);
      if (from) std::memcpy(self->label, from->label, RENOUT_LABEL_SIZE);
      return 0;
    }
    case MSG_WRITE: {
      auto* stream = static_cast<CvStream*>(argument);
      if (!CvInherit(cls, object, MSG_WRITE, argument)) return 0;
      return CvWriteI8(self->label, RENOUT_LABEL_SIZE, stream) ? reinterpret_cast<CvResult>(object) : 0;
    }
    case MSG_READ: {
      auto* stream = static_cast<CvStream*>(argument);
      if (!CvInherit(cls, object, MSG_READ, argument)) return 0;
      return CvReadI8(self->label, RENOUT_LABEL_SIZE, stream) ? reinterpret_cast<CvResult>(object) : 0;
    }
    case MSG_ADDTAIL:
      if (argument) {
        self->root.labelPointer = self->label;
        CvAddTail(static_cast<CvList*>(argument), reinterpret_cast<CvNode*>(self));
      }
      return 0;
    case MSG_REMOVE:
      CvRemove(reinterpret_cast<CvNode*>(self));
      return 0;
    case RO_OPEN: {
      CvWord area = 0;
      TagVal(static_cast<TagItem*>(argument), RO_AREA, &area);
      if (!area) return 0;  // not ready without an area to draw
      reinterpret_cast<RenderArea*>(area)->outputObject = object;
      return 1;
    }
    case RO_BEGIN:
    case RO_CLOSE:
    case RO_ROW:
      return 1;
    default:
      return CvInherit(cls, object, message, argument);
  }
}
