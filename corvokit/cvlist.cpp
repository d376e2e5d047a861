// cvlist: doubly linked lists whose three-word header is also both end markers.
//
// Seen as a node, &list->head is the marker before the first node (its
// predecessor is the word `tail`, always null) and &list->tail is the marker
// behind the last node (its successor is `tail`, its predecessor `tailPred`).
#include "corvokit/corvokit.h"

namespace {

CvNode* HeadMarker(CvList* list) { return reinterpret_cast<CvNode*>(&list->head); }
CvNode* TailMarker(CvList* list) { return reinterpret_cast<CvNode*>(&list->tail); }

}  // namespace

void CvNewList(CvList* list) {
  list->head = TailMarker(list);
  list->tail = nullptr;
  list->tailPred = HeadMarker(list);
}

void CvAddTail(CvList* list, CvNode* node) {
  CvNode* last = list->tailPred;
  node->successor = TailMarker(list);
  node->predecessor = last;
  last->successor = node;
  list->tailPred = node;
}

void CvRemove(CvNode* node) {
  // A node that is in no list (never added, or removed already) has null links.
  if (!node || !node->successor || !node->predecessor) return;
  node->predecessor->successor = node->successor;
  node->successor->predecessor = node->predecessor;
  node->successor = nullptr;
  node->predecessor = nullptr;
}

CvNode* CvRemHead(CvList* list) {
  CvNode* first = list->head;
  if (!first->successor) return nullptr;  // the tail marker: the list is empty
  CvRemove(first);
  return first;
}

int CvIsListEmpty(const CvList* list) {
  return list->tailPred == reinterpret_cast<const CvNode*>(&list->head);
}
