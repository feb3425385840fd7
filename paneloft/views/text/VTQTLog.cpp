// CVTQTCtrl: the HTML log of the raw markup the view receives.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <shlobj.h>

#include "mirelith/config.h"
#include "mirelith/paths.h"
#include "views/text/InertMarkup.h"
#include "views/text/VTQTCtrl.h"

namespace {

// Flushes after each piece, so the file holds the log up to the last write even while it stays
// open.
void WriteFlush(FILE* file, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

}  // namespace

// Complete lines and the unfinished tail go different ways. Without a log, "ab\ncd" adds "ab" to
// m_pendingLog and leaves "cd" in m_partialLog; a following "ef\n" then completes the line "cdef".
// With a log, the tail is written without "<br>", so the next call continues the same line.
void CVTQTCtrl::LogMarkup(const char* markup)
{
    if (!markup || !*markup) return;
    // The world's scripts and handlers never reach the log alive.
    std::string text = logmarkup::Inert(markup);
    size_t from = 0;
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', from)) {
        std::string piece = text.substr(from, nl - from);
        if (m_logFile) {
            WriteFlush(m_logFile, piece + "<br>\n");
        } else {
            m_partialLog += piece.c_str();
            m_pendingLog.Add(m_partialLog);
            m_partialLog.Empty();
            TrimPendingLog();
        }
        from = nl + 1;
    }
    std::string rest = text.substr(from);
    if (rest.empty()) return;
    if (m_logFile)
        WriteFlush(m_logFile, rest);
    else
        m_partialLog += rest.c_str();
}

void CVTQTCtrl::TrimPendingLog()
{
    // Trimmed in bulk once twice the cap is kept: one line at a time would
    // move the whole list for every line of a flood.
    if (m_maxLines > 0 && m_pendingLog.GetSize() > 2 * static_cast<INT_PTR>(m_maxLines))
        m_pendingLog.RemoveAt(0, m_pendingLog.GetSize() - m_maxLines);
}

void CVTQTCtrl::PrintText(const char* markup)
{
    LogMarkup(markup);
    // The runs go into the batch; the control gets them at the next flush.
    TQTextPrinter::PrintText(markup);
}

void CVTQTCtrl::SetDefaultStyleSheet(const char* sheet)
{
    // Kept even while no log is open, because SetLog writes it at the head of a log started later.
    m_styleSheet = sheet ? sheet : "";
    if (m_logFile)
        WriteFlush(m_logFile, "<style>" + logmarkup::InertSheet(static_cast<const char*>(m_styleSheet)) + "</style>\n");
    TQTextPrinter::SetDefaultStyleSheet(sheet);
}

// The old file is not closed here: StopLog does that, and only when m_logOwned is set.
void CVTQTCtrl::SetLog(FILE* file, int argument)
{
    m_logFile = file;
    m_logArgument = argument;
    if (!file) return;
    WriteFlush(file, "<html>\n");
    if (!m_styleSheet.IsEmpty())
        WriteFlush(file, "<style>" + logmarkup::InertSheet(static_cast<const char*>(m_styleSheet)) + "</style>\n");
    // Lines from before the log, up to the line cap.
    INT_PTR first = m_maxLines > 0 ? std::max<INT_PTR>(0, m_pendingLog.GetSize() - m_maxLines) : 0;
    // The list may hold up to twice the cap: with a cap of 1000 and 1500 lines waiting, writing
    // starts at index 500.
    for (INT_PTR i = first; i < m_pendingLog.GetSize(); ++i)
        WriteFlush(file, std::string(static_cast<const char*>(m_pendingLog[i])) + "<br>\n");
    m_pendingLog.RemoveAll();
    // No "<br>" here, as this line is still open; LogMarkup ends it in the file when its newline
    // arrives.
    if (!m_partialLog.IsEmpty()) WriteFlush(file, static_cast<const char*>(m_partialLog));
    m_partialLog.Empty();
}

void CVTQTCtrl::GetLogName(CString& name)
{
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    // Hour 0 becomes 12 am, 12 stays 12 pm and 15 becomes 3 pm.
    int hour = t.wHour % 12;
    if (hour == 0) hour = 12;
    name.Format("log %d-%02d-%02d (%d %02d %s)", t.wYear, t.wMonth, t.wDay, hour, t.wMinute,
                t.wHour < 12 ? "am" : "pm");
}

int CVTQTCtrl::ChooseLogFile(CString& path)
{
    CString folder = GetConfig("log-dir", "", 13);
    if (folder.IsEmpty()) {
        char desktop[MAX_PATH] = "";
        if (SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop))) folder = desktop;
    }
    CString name;
    GetLogName(name);
    CFileDialog dialog(FALSE, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "HTML Files (*.htm;*.html)|*.htm;*.html||", this);
    // Points into folder's own buffer, so folder must stay unchanged until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : static_cast<const char*>(folder);
    if (dialog.DoModal() != IDOK) return 0;
    path = dialog.GetPathName();
    return 1;
}

// Returns 0 when no path is given or the file can't be opened. The folder is remembered before the
// opening, so it is kept even if that fails.
int CVTQTCtrl::StartLog(const char* chosen)
{
    if (!chosen || !*chosen) return 0;
    char* path = ExtCat(chosen, ".htm|.html", ".htm");
    if (!path) return 0;
    if (char* folder = GetPathPart(path)) {
        SetUserConfig("log-dir", folder, 13);
        WriteConfig();
        std::free(folder);
    }
    FILE* file = std::fopen(path, "w");
    std::free(path);
    if (!file) return 0;
    // Tells StopLog to close the file, since it was opened here.
    m_logOwned = 1;
    SetLog(file, 1);
    return 1;
}

void CVTQTCtrl::StopLog()
{
    if (!m_logFile) return;
    WriteFlush(m_logFile, "</html>\n");
    if (m_logOwned) std::fclose(m_logFile);
    m_logOwned = 0;
    // With m_logFile null again, LogMarkup goes back to collecting lines for the next log.
    SetLog(nullptr, 1);
}

void CVTQTCtrl::OnEditLog()
{
    if (m_logFile) {
        StopLog();
        return;
    }
    CString path;
    if (ChooseLogFile(path)) StartLog(path);
}
