#include "translator/algoblock.h"
#include "translator/library.h"
#include "translator/project.h"

void TProject::BindFunctions() {
    FRoot->BindLibrary(*FLibrary, false);
    FIndexed = false;
}

void TProject::BindDevices() {
    FRoot->BindLibrary(*FLibrary, true);
    FIndexed = false;
}

void TProject::LoadFunctionInterfaces() {
    FLibrary->LoadInterfaces(TLibList::Functions);
}

void TProject::LoadDeviceInterfaces() {
    FLibrary->LoadInterfaces(TLibList::Devices);
}

void TProject::CollectDevices() {
    FDevices.clear();
    FRoot->CollectDevices(FDevices);
}
