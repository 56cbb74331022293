#pragma once

class QApplication;

// What the program sets on the application before its window is made: the title, the
// designed fonts and the look.
void SetUpApplication(QApplication& application);
