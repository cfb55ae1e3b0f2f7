/* Turns packed BCD hours and minutes into minutes since midnight: 0x1230 gives 12 * 60 + 30 = 750. */
int _BCDMIN(unsigned int t)
{
    return ((t >> 12) * 10 + (t >> 8 & 15)) * 60 + (t >> 4 & 15) * 10 + (t & 15);
}
