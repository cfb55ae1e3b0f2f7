CAPTION = "Shift";
COMMENT = "Shift register";
FUNCTION = "SHIFT";
LEVEL = DEVICE;
UNDERLEVEL = DEVICE;
CONTAINER = FALSE;
MODEL = FALSE;
LIST = FALSE;
PARAMETER = CLK{
IO = INPUT;
VISIBLE = TRUE;
TYPE = BOOL;
COMMENT = "shift on rising edge";
}
PARAMETER = IN{
IO = INPUT;
VISIBLE = TRUE;
TYPE = INT;
COMMENT = "value shifted in";
}
ARRAY = OUT{
IO = OUTPUT;
VISIBLE = TRUE;
COMMENT = "stages";
DIM = 3;
DIMMIN = 1;
DIMMAX = 8;
TYPE = INT;
}
