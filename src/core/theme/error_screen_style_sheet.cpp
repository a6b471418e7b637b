/*
 * Supplies a complete style sheet as one string constant. Its rules find the screen by class name
 * and the parts inside by object name, so a renamed class or object loses its look without any
 * error. It holds no {name} placeholders, so no colours have to be filled in before use.
 */
#include "core/theme/style_sheet_parts.h"

// One fixed dark look whatever the theme: the screen may stand in for the whole program before any
// theme is applied, so it carries its sheet itself.
const char *StyleSheetParts::errorScreen()
{
    // A string literal lasts for the whole run, so the caller may keep the pointer and must not
    // free it. In the scroll bar rules, zero-height line buttons hide the arrows; alpha 153 of 255
    // leaves the stack trace text at 60% white.
    return R"(
GlobalErrorScreen { background: #1E1E2E; }
#errorCard { background: #282A36; border-radius: 16px; }
#errorTitle { color: white; font-size: 22pt; font-weight: bold; }
#errorText { color: #FF5252; background: #1E1E2E; border: 1px solid #FF5252; border-radius: 8px;
             font-size: 14pt; }
#errorText QScrollBar:vertical, #stackTrace QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px; }
#errorText QScrollBar::handle:vertical, #stackTrace QScrollBar::handle:vertical { background: #546E7A; border-radius: 3px;
                                                                                min-height: 24px; }
#errorText QScrollBar::add-line, #errorText QScrollBar::sub-line,
#stackTrace QScrollBar::add-line, #stackTrace QScrollBar::sub-line { height: 0px; }
#errorText QScrollBar::add-page, #errorText QScrollBar::sub-page,
#stackTrace QScrollBar::add-page, #stackTrace QScrollBar::sub-page { background: transparent; }
#stackTrace { color: rgba(255, 255, 255, 153); background: #1E1E2E; border: none; border-radius: 8px;
              font-size: 12pt; }
#copyErrorButton { background: #546E7A; color: white; border: none; border-radius: 8px; padding: 10px 18px; }
#closeAppButton { background: #D32F2F; color: white; border: none; border-radius: 8px; padding: 10px 18px; }
#copiedSnackBar { background: #323232; color: white; border-radius: 4px; padding: 12px 16px; }
)";
}
