#pragma once

#include <QPixmap>
#include <functional>

// The frame of a README screenshot tool (usage: TOOL FILE.png): Qt's offscreen platform
// and the program's application set-up, then the picture that draw returns saved as
// FILE.png, relative to the folder the tool was started in. Returns the exit code.
int RunScreenshotTool(int argc, char** argv, const std::function<QPixmap()>& draw);
