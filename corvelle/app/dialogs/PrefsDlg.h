#pragma once
// "Preferences" (template 147): three on/off options of configuration set 1.
#include "classlib.h"

class CPrefsDlg : public CDialog {
public:
    explicit CPrefsDlg(CWnd* parent = nullptr);

    // The options behind the check boxes, in box order.
    struct Option {
        UINT box;
        const char* key;
    };
    static const Option* Options(int* count);

    // Runs the dialog modally; on OK every box that changed sends its option
    // to the core ("on" or "off"); unchanged ones send nothing. The dialog's
    // result.
    int RunAndApply();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_start[3];
    int m_chosen[3];
};
