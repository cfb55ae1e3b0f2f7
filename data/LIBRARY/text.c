/* Shows text on one of two 16-character rows, cutting what is longer. */
void _TEXT(char *text, int row, unsigned char show)
{
    char *line;
    unsigned char i;

    if (!show || row < 0 || row > 1)
        return;
    line = _Display[row];
    for (i = 0; i < 16 && text[i] != 0; i++)
        line[i] = text[i];
    /* Blanks erase the rest of a longer earlier text. */
    for (; i < 16; i++)
        line[i] = ' ';
}
