#pragma once
// The menu opener: pops a menu up just below a control, left edges aligned
// (a button that opens a menu instead of running a command).

class TControl;
class TPopupMenu;

// False when the menu was not shown (no menu, no control, or its OnPopup
// abandoned it).
bool OpenMenuBelow(TPopupMenu *menu, TControl *control);
