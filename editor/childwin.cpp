/*
 * Hands the parent to QWidget; nothing else needs setting up.
 */
#include "editor/childwin.h"

TMDIChild::TMDIChild(QWidget* parent) : QWidget(parent) {}
