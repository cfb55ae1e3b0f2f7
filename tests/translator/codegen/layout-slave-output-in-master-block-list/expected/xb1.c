/* CTRL51 controller program */
#include "xa1.h"
void _SlowUnit(void)
{

}

/* end of CTRL51 controller program */
/* CTRL51 end */
