#pragma once
// The text of one syntax edit control: lines with flag bits, the line-break
// style of its file, and an undo history of insert and delete records grouped
// into user actions. Every change is reported to the owning control through
// UpdateView with an update context that moves the control's positions.
#include <string>
#include <vector>

#include "classlib.h"
#include "paneloft/api.h"

class CSyntaxEditCtrl;

// Moves a point (character, line) to where it stands after a change.
class PANELOFT_API CUpdateContext {
public:
    virtual void RecalcPoint(CPoint& pt) = 0;

protected:
    ~CUpdateContext() = default;
};

// An insertion from start to end: points after the start on its line and on
// later lines move with the inserted text.
class PANELOFT_API CInsertContext : public CUpdateContext {
public:
    CInsertContext(const CPoint& start, const CPoint& end) : m_ptStart(start), m_ptEnd(end) {}
    void RecalcPoint(CPoint& pt) override;
    CPoint m_ptStart, m_ptEnd;
};

// A deletion of start..end: points inside collapse to the start, points after
// it move back.
class PANELOFT_API CDeleteContext : public CUpdateContext {
public:
    CDeleteContext(const CPoint& start, const CPoint& end) : m_ptStart(start), m_ptEnd(end) {}
    void RecalcPoint(CPoint& pt) override;
    CPoint m_ptStart, m_ptEnd;
};

// UpdateView flags.
enum {
    UPDATE_HORZRANGE = 0x0001,  // the longest line may have changed
    UPDATE_VERTRANGE = 0x0002,  // the line count changed
    UPDATE_SINGLELINE = 0x0100, // one line changed
    UPDATE_FLAGSONLY = 0x0200,  // only flag bits changed
    UPDATE_RESET = 0x1000       // the whole text was replaced
};

class PANELOFT_API CSyntaxEditBuffer {
public:
    enum { UNDO_INSERT = 0x0001, UNDO_BEGINGROUP = 0x0100 };

    explicit CSyntaxEditBuffer(CSyntaxEditCtrl* view);
    virtual ~CSyntaxEditBuffer();
    CSyntaxEditBuffer(const CSyntaxEditBuffer&) = delete;
    CSyntaxEditBuffer& operator=(const CSyntaxEditBuffer&) = delete;

    void FreeAll();
    int InitNew(int crlfMode = 0);
    // Mode -1 detects the line-break style from the first block.
    int LoadFromFile(const char* fileName, int crlfMode = -1);
    // Writes to a temporary file beside the name, then replaces the file with
    // it in one step; a failure leaves the old file as it was.
    int SaveToFile(const char* fileName, int crlfMode = -1, int clearModified = 1);

    int GetReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(int readOnly) { m_bReadOnly = readOnly; }
    int IsModified() const { return m_bModified; }
    int GetCRLFMode() const { return m_nCRLFMode; }
    void SetCRLFMode(int mode) { m_nCRLFMode = mode; }
    int GetMakeBackup() const { return m_bCreateBackupFile; }
    void SetMakeBackup(int backup) { m_bCreateBackupFile = backup; }
    int GetUndoLimit() const { return m_nUndoBufSize; }
    void SetUndoLimit(int limit) { m_nUndoBufSize = limit; }
    int GetUndoRecordCount() const { return (int)m_aUndoBuf.size(); }

    int GetLineCount() const { return (int)m_aLines.size(); }
    int GetLineLength(int line) const { return m_aLines[line].length; }
    char* GetLineChars(int line) const { return m_aLines[line].chars; }
    unsigned long GetLineFlags(int line) const { return m_aLines[line].flags; }

    void InsertLine(const char* text, int length = -1, int line = -1);
    void AppendLine(int line, const char* text, int length = -1);
    int GetLineWithFlag(unsigned long flag) const;
    void SetLineFlag(int line, unsigned long flag, int set, int removeFromPreviousLine = 1);

    void GetText(int startLine, int startChar, int endLine, int endChar, CString& text,
                 const char* crlf = nullptr) const;

    int InsertText(CSyntaxEditCtrl* source, int line, int pos, const char* text, int& endLine, int& endChar,
                   int action = 0);
    int DeleteText(CSyntaxEditCtrl* source, int startLine, int startChar, int endLine, int endChar, int action = 0);

    int CanUndo() const { return m_nUndoPosition > 0; }
    int CanRedo() const { return m_nUndoPosition < (int)m_aUndoBuf.size(); }
    int Undo(CPoint& cursor);
    int Redo(CPoint& cursor);

    void BeginUndoGroup(int merge = 0);
    void FlushUndoGroup(CSyntaxEditCtrl* view);

    virtual void SetModified(int modified = 1);

protected:
    struct LineRecord {
        char* chars;
        int length;
        int capacity;
        unsigned long flags;
    };
    struct UndoRecord {
        unsigned kind;
        CPoint start;
        CPoint end;
        int action;
        std::string text;
    };

    int InternalInsertText(CSyntaxEditCtrl* source, int line, int pos, const char* text, int& endLine,
                           int& endChar);
    int InternalDeleteText(CSyntaxEditCtrl* source, int startLine, int startChar, int endLine, int endChar);
    void AddUndoRecord(int insert, const CPoint& start, const CPoint& end, const char* text, int action);
    void UpdateViews(CSyntaxEditCtrl* source, CUpdateContext* context, unsigned long flags, int line = -1);
    void SetModifiedAfterHistoryMove();
    // Positions outside the text are refused rather than read or written.
    bool IsValidPoint(int line, int pos) const;
    bool IsValidRange(int startLine, int startChar, int endLine, int endChar) const;

    static void SetLineText(LineRecord& rec, const char* text, int length);
    static void FreeLine(LineRecord& rec);

    int m_bReadOnly;
    int m_bModified;
    int m_nCRLFMode;
    int m_bCreateBackupFile;
    int m_nUndoBufSize;
    std::vector<LineRecord> m_aLines;
    std::vector<UndoRecord> m_aUndoBuf;
    int m_nUndoPosition;
    // The undo position at the last save that cleared the modified flag; -1
    // once that state has left the history.
    int m_nSyncPosition;
    int m_bUndoGroup;
    int m_bUndoBeginGroup;
    CSyntaxEditCtrl* m_pView;
    // Set when a record was added since BeginUndoGroup.
    int m_bGroupChanged;
};
