// The main window's end of the compile server: the settings dialog.
#include "editor/windows/httpprops.h"
#include "editor/windows/mainform.h"

void TMainForm::SSMenuItemClick() {
    if (HttpConfig) HTTPForm().Execute(*HttpConfig);
}
