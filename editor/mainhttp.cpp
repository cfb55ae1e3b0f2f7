// The main window's end of the compile server: the settings dialog.
#include "editor/httpprops.h"
#include "editor/mainform.h"

void TMainForm::SSMenuItemClick() {
    if (HttpConfig) HTTPForm().Execute(*HttpConfig);
}
