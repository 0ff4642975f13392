// The update forms of the reference files, which their tables call with ACTION 1, 2 or 3.
#pragma once
#include "data/program.h"

namespace talvex {

void UPDCOU(data::Program& p);
void UPDFRQ(data::Program& p);
void UPDIOT(data::Program& p);
void UPDEQU(data::Program& p);
void UPDMYC(data::Program& p);

}  // namespace talvex
