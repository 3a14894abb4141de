// Closing the window on behalf of its user, from outside its own buttons.
#pragma once

class QWidget;

// Every open modal box takes its cancelling answer first, as if closed by hand, then the window
// closes as when its user closes it. The action that was waiting for the box goes on to its
// end with that answer.
void CloseWindowAsItsUser(QWidget& aWindow);
