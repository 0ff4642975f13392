// The reference-table and settings procedures that other families call.
#pragma once
#include "data/program.h"
#include "engines/menu.h"
#include "engines/screen.h"

namespace talvex {

// The menus of the geographical files, the frequencies and the defaults, and their descriptions.
void MNUGEO(data::Program& p);
void MNUCOU(data::Program& p);
void MNUIOT(data::Program& p);
void MNUFRQ(data::Program& p);
void MNUDEF(data::Program& p);
const engines::MenuDef& MNUGEO_MENU();
const engines::MenuDef& MNUCOU_MENU();
const engines::MenuDef& MNUIOT_MENU();
const engines::MenuDef& MNUFRQ_MENU();
const engines::MenuDef& MNUDEF_MENU();

// Countries by name and by division; IOTA references by reference and by group; frequencies by
// frequency and by channel; own callsigns; equipment; the station settings form.
void TBLCOU1(data::Program& p);
void TBLCOU2(data::Program& p);
void TBLIOT1(data::Program& p);
void TBLIOT2(data::Program& p);
void TBLFRQ1(data::Program& p);
void TBLFRQ2(data::Program& p);
void TBLMYC(data::Program& p);
void TBLEQU(data::Program& p);
void UPDSYS(data::Program& p);

// The windows of the tables the hot keys open, so that the hot keys tell by the tag on the
// screen whether one is already in front.
engines::Frame TBLCOU1_FRAME();
engines::Frame TBLIOT1_FRAME();
engines::Frame TBLFRQ1_FRAME();

}  // namespace talvex
