#include <gtest/gtest.h>

#include <string>

#include "foundation/LinkList.h"

namespace {

int g_deleted = 0;

struct Named : ClinkNode {
    explicit Named(char n) : name(n) {}
    ~Named() override { ++g_deleted; }
    char name;
};

char nameOf(ClinkNode* node) {
    return node ? static_cast<Named*>(node)->name : '-';
}

// The list front to back, then '|' and the current node ('-' for none).
std::string describe(ClinkList& list) {
    std::string out;
    for (ClinkNode* n = list.head(); n; n = ClinkList::nextOf(n)) out += nameOf(n);
    // Walking back from the tail must give the same nodes.
    std::string back;
    for (ClinkNode* n = list.tail(); n; n = n->prev) back.insert(back.begin(), nameOf(n));
    EXPECT_EQ(out, back);
    EXPECT_EQ(static_cast<size_t>(list.count()), out.size());
    return out + "|" + nameOf(list.current());
}

}  // namespace

TEST(LinkList, CursorRules) {
    ClinkList list;
    std::vector<ClinkNode*> removed;
    // Each step: an operation on the list, then the list and its cursor afterwards.
    struct Step {
        const char* operation;
        const char* expected;
    } steps[] = {
        {"add A", "A|A"},    {"last", "A|A"},      {"add B", "AB|B"}, {"add C", "ABC|C"},
        {"first", "ABC|A"},  {"add D", "DABC|D"},   // cursor on the head: inserted before it
        {"next", "DABC|A"},  {"add E", "DEABC|E"},  // inserted before A
        {"last", "DEABC|C"}, {"remove", "DEAB|B"},  // the tail: the cursor moves to the new tail
        {"first", "DEAB|D"}, {"remove", "EAB|E"},   // the head: the cursor moves to the next node
        {"next", "EAB|A"},   {"next", "EAB|B"},    {"next", "EAB|-"},  // past the tail
        {"next", "EAB|-"},   {"remove", "EAB|-"},  // no current node: nothing removed
        {"add F", "EABF|F"},                       // no cursor: appended after the tail
        {"prev", "EABF|B"},
    };
    for (const Step& step : steps) {
        std::string op = step.operation;
        if (op.rfind("add ", 0) == 0)
            list.add(new Named(op[4]));
        else if (op == "first")
            list.first();
        else if (op == "last")
            list.last();
        else if (op == "next")
            list.next();
        else if (op == "prev")
            list.prev();
        else if (op == "remove" && list.current()) {
            removed.push_back(list.removeCurrent());
        } else if (op == "remove") {
            EXPECT_EQ(list.removeCurrent(), nullptr);
        }
        EXPECT_EQ(describe(list), step.expected) << "after " << op;
    }
    for (ClinkNode* node : removed) delete node;
}

TEST(LinkList, RemovingTheOnlyNodeEmptiesTheList) {
    ClinkList list;
    Named* only = new Named('A');
    list.add(only);
    EXPECT_EQ(list.removeCurrent(), only);
    EXPECT_EQ(describe(list), "|-");
    delete only;
}

TEST(LinkList, RemoveAllDeletesEveryNodeWhateverTheCursor) {
    g_deleted = 0;
    {
        ClinkList list;
        for (char c : std::string("ABCD")) list.add(new Named(c));
        list.last();
        list.next();
        list.removeAll();
        EXPECT_EQ(g_deleted, 4);
        EXPECT_EQ(describe(list), "|-");
        list.add(new Named('E'));
    }
    EXPECT_EQ(g_deleted, 5);  // the destructor empties the list
}
