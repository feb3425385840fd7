#pragma once
// The client's prompt and transfer rules, portable (no system header): the
// escapes of answers and default values, the title, Cancel rule and command
// text of each prompt kind, the file answer, the file kinds a world may ask
// for, the file types never run or saved, and the throttle of progress
// reports.
#include <string>

namespace prompttext {

enum Kind { KIND_TEXT, KIND_MASKED, KIND_MESSAGE, KIND_COLOR, KIND_NUMBER, KIND_LIST, KIND_ALERT, KIND_FILE };

// Tab as "\t", line feed as "\n", double quote and backslash behind a
// backslash, carriage returns dropped; null gives "".
std::string Escape(const char* text);
// The reverse for default values: "\"", "\'", "\[", "\\", "\]" give the
// character, "\n" a carriage return and line feed, "\t" a tab, any other
// escape drops both characters, a backslash at the end ends the text.
std::string Unescape(const char* text);

// The command text ".prompt " marks a world-side input prompt.
bool IsWorldInput(const char* command);

struct Prepared {
    std::string command;   // the text the answer is added to
    std::string title;
    bool allowCancel = true;
    bool worldInput = false;
};
// The title, the Cancel rule and the command text of a prompt of the kind.
Prepared Prepare(int kind, const char* command, const char* label);

// The argument of a quoted answer: "\"" Escape(answer) "\"".
std::string QuotedArgument(const char* answer);
// A file answer between apostrophes; an apostrophe of the path is written
// "\'", so the answer stays one argument.
std::string FileAnswer(const char* path);

// The file dialog's extension and description lists for a file prompt.
void FileKinds(bool images, bool sounds, std::string& extensions, std::string& descriptions);

// A file type the system runs or opens as code (.exe, .bat, .cmd, .scr,
// .js, .lnk, .reg, .ps1, .jar and the like), compared without case after
// the trailing dots and blanks the system ignores; a name with a stream
// (":") counts too. Such files are never run, and downloads of them are
// refused.
bool IsRunnableType(const char* path);

// Whether path lies inside folder (both full paths, "\" or "/", without
// case); ".." parts never count as inside.
bool IsInsideFolder(const char* path, const char* folder);

// The throttle of transfer progress: a new total restarts the measure and
// reports; the same non-zero total skips a report when it grew less than 1 %
// of the total and less than 0.25 s passed since the last report.
struct ProgressGate {
    long total = -1;
    long done = 0;
    double last = 0;
    bool Report(long total, long done, double nowSeconds);
};
// done * 100 / total in whole numbers without overflow; -1 for a total of 0.
int Percent(long done, long total);
// The same as a floating-point value (0 for a total of 0).
double PercentValue(long done, long total);

} // namespace prompttext
