#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

namespace ludo {

class Engine;
class Selectable;

// A keyboard focus over the controls of one screen, shown by a mark on the focused control.
//
//   KeyNavigator nav(engine);
//   nav.SetMarkColor(Color(1, 0.9f, 0.3f));
//   // every frame, after the engine took this frame's input:
//   nav.SetScope({dialogRoot});
//   nav.Update();
//
// Controls are the shown, interactable Selectables under the scope's nodes that a tap could reach
// now (on the screen, nothing covering them); a cell of a ScrollList counts while the list itself
// can be reached, scrolled out of sight or not, and the list scrolls to show the cell the focus
// comes to.
//
// Keys: Tab and Shift+Tab go to the next and previous control in reading order (rows from the top,
// each from the left; a list's cells together where the list stands), round at the ends. A list is
// one stop for them: they come into it at its chosen cell (a Toggle that is on), else its first, and
// leave it for the control after (before) it. An arrow goes to the nearest control that way, and
// where there is none to the next (Right, Down) or previous (Left, Up). Return or Space presses the
// focused control (Selectable::OnSubmit). With no focus the first key shows it on the first control
// (the last for Shift+Tab, Left and Up). A press of the pointer hides the focus.
//
// An input field takes typed text as soon as the focus comes to it (its own keys, Return among them,
// never reach the navigator while it edits); Return ends its edit and Return or Space edits again.
// A field the player tapped becomes the focused control, unmarked.
class KeyNavigator {
public:
    enum class Move { Next, Previous, Up, Down, Left, Right };

    explicit KeyNavigator(Engine& engine);
    ~KeyNavigator();
    KeyNavigator(const KeyNavigator&) = delete;
    KeyNavigator& operator=(const KeyNavigator&) = delete;

    // The colour of the mark, a ring round the focused control.
    void SetMarkColor(Color color);
    // The nodes whose controls take part, less those under `left` (none: the focus is dropped on
    // the next Update).
    void SetScope(std::vector<Node*> roots, std::vector<Node*> left = {});

    // Acts on this frame's keys.
    void Update();

    // The controls now, in reading order.
    std::vector<Selectable*> Controls();
    void MoveFocus(Move move);
    // Presses the focused control, if any.
    void Press();

    // The focused control's node (marked or not), or null.
    Node* Focused() const;
    bool IsMarked() const { return marked_ && Focused(); }
    // Puts the focus on a control's node (null: none); marked or not.
    void SetFocused(Node* node, bool marked);

private:
    struct Entry {
        Selectable* control;
        Node* list;  // the ScrollList it is a cell of, or null
    };
    std::vector<Entry> Entries();
    bool InScope(const Node* n) const;
    // Drops the focus without ending a field's edit.
    void Forget();
    void ShowMark();
    void ScrollIntoView(Node* n);
    Engine* engine_;
    std::vector<NodeRef> scope_, left_;
    NodeRef focused_;
    NodeRef mark_;
    bool marked_ = false;
    Color markColor_ = Color::White();
};

}  // namespace ludo
