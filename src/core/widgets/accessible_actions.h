#pragma once
class QAbstractButton;

// Screen readers and UI automation act on a control through its accessible actions. Qt's own
// button interface answers "Toggle" on a checkable button with setChecked(), which skips the
// clicked() signal that pages act on: a chip or navigation entry would look chosen and do nothing.

// From now on the button's press and toggle actions are a click (what the mouse does). For
// buttons whose checked state is set by their owner (a navigation entry, a filter chip).
void exposeClickActions(QAbstractButton *button);

// Installs the interfaces this program gives its own controls (card lists, click-action
// buttons); safe to call more than once. The controls call it themselves.
void installAccessibleInterfaces();
