/* in[0] holds the element count, the elements follow. */
void _AND(unsigned char *in, unsigned char *out)
{
    unsigned char i;

    *out = in[0] != 0;
    for (i = 1; i <= in[0]; i++)
        if (!in[i])
            *out = 0;
}
