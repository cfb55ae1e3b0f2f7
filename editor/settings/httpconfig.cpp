/*
 * Ties the XML names of the compile settings to the members that hold them. The password and the
 * modified mark have no row here.
 */
#include "editor/settings/httpconfig.h"

void THTTPConfig::DefineFields() {
    const TXMLFieldDesc rows[] = {
        FieldString("HOST", 'H', &FHost),
        FieldString("ALTHOST", 'A', &FAltHost),
        FieldString("URL", 'U', &FUrl),
        FieldBool("USEPROXY", 'Y', &FUseProxy),
        FieldString("PROXY", 'P', &FProxy),
        FieldInt("PORT", 'R', &FPort),
        FieldString("USER", 'S', &FUser),
        FieldBool("LOCAL", 'L', &FLocal),
        FieldString("COMDIR", 'C', &FComDir),
        FieldBool("DELETE", 'D', &FDelete),
    };
    RegisterFields(rows);
}
