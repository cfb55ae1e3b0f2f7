/* Packs clock bytes in pairs, high byte first, the layout _BCDMIN decodes. */
void _CLOCK(unsigned int *now, unsigned int *today)
{
    *now = (unsigned int)_RTC[0] << 8 | _RTC[1];
    *today = (unsigned int)_RTC[3] << 8 | _RTC[4];
}
