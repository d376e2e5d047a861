/*
 * Tests the doubly linked list whose header doubles as the marker node at both ends. Forward and
 * Backward walk it from either side and collect the item values, so comparing both results after a
 * change shows whether successor and predecessor links still agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "corvokit/corvokit.h"

namespace {

// The node is the first member, which is what lets the walks cast a CvNode pointer back to its
// Item.
struct Item {
  CvNode node;
  int value;
};

std::vector<int> Forward(CvList* list) {
  std::vector<int> out;
  // A node without a successor is the tail marker, not an item, so the walk stops before casting
  // it.
  for (CvNode* n = list->head; n->successor; n = n->successor) out.push_back(reinterpret_cast<Item*>(n)->value);
  return out;
}

std::vector<int> Backward(CvList* list) {
  std::vector<int> out;
  for (CvNode* n = list->tailPred; n->predecessor; n = n->predecessor)
    out.push_back(reinterpret_cast<Item*>(n)->value);
  return out;
}

TEST(CvList, HeaderIsBothEndMarkers) {
  CvList list;
  CvNewList(&list);
  EXPECT_TRUE(CvIsListEmpty(&list));
  // The tail field stays null: it ends the walk in both directions, and is checked again after
  // removals.
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(list.head->successor, nullptr);       // the tail marker
  EXPECT_EQ(list.tailPred->predecessor, nullptr);  // the head marker
  EXPECT_EQ(CvRemHead(&list), nullptr);
  EXPECT_TRUE(Forward(&list).empty());
  EXPECT_TRUE(Backward(&list).empty());
}

TEST(CvList, AddRemoveKeepsBothDirections) {
  CvList list;
  CvNewList(&list);
  Item items[4] = {{{}, 1}, {{}, 2}, {{}, 3}, {{}, 4}};
  for (Item& i : items) CvAddTail(&list, &i.node);
  EXPECT_FALSE(CvIsListEmpty(&list));
  EXPECT_EQ(Forward(&list), (std::vector<int>{1, 2, 3, 4}));

  CvRemove(&items[2].node);  // middle
  CvRemove(&items[3].node);  // last
  EXPECT_EQ(Forward(&list), (std::vector<int>{1, 2}));
  EXPECT_EQ(Backward(&list), (std::vector<int>{2, 1}));
  EXPECT_EQ(list.tail, nullptr);

  EXPECT_EQ(CvRemHead(&list), &items[0].node);
  EXPECT_EQ(CvRemHead(&list), &items[1].node);
  EXPECT_TRUE(CvIsListEmpty(&list));

  // Appending after the list emptied starts over cleanly.
  CvAddTail(&list, &items[3].node);
  // Walking backward proves that the new node was linked to the head marker and not to a node
  // removed earlier.
  EXPECT_EQ(Backward(&list), (std::vector<int>{4}));
}

TEST(CvList, RemovingANodeInNoListDoesNothing) {
  CvList list;
  CvNewList(&list);
  Item a{{}, 1}, b{{}, 2};
  CvAddTail(&list, &a.node);
  CvAddTail(&list, &b.node);
  CvRemove(&a.node);
  CvRemove(&a.node);  // twice
  // Both links null is the state of a node that was never in a list; removing it must not follow
  // them.
  Item loose{{nullptr, nullptr}, 9};
  CvRemove(&loose.node);  // never added
  EXPECT_EQ(Forward(&list), (std::vector<int>{2}));
  EXPECT_EQ(Backward(&list), (std::vector<int>{2}));
}

}  // namespace
