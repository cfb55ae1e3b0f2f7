/* On a rising clk, moves the stored values up one place, dropping the last, and puts in first. */
xdata unsigned char _SHIFT_LAST;

void _SHIFT(unsigned char clk, int in, unsigned char *out)
{
    int *v = (int *)(out + 1);
    unsigned char i;

    if (clk && !_SHIFT_LAST && out[0] != 0) {
        /* Runs from the top down so that no value is overwritten before it is copied. */
        for (i = out[0] - 1; i != 0; i--)
            v[i] = v[i - 1];
        v[0] = in;
    }
    _SHIFT_LAST = clk;
}
