FILE = "PUMP\\PUMP.ab";
CAPTION = "Pump \"P1\"";
COMMENT = "Circulation; with {braces}";
FUNCTION = "PUMP";
LEVEL = DEVICE;
UNDERLEVEL = PROJECT;
CONTAINER = FALSE;
MODEL = FALSE;
LIST = TRUE;
PARAMETER = set\ point{
IO = INPUT;
VISIBLE = TRUE;
TYPE = FLOAT;
COMMENT = "tab\	and\\";
}
PARAMETER = q\"s{
IO = OUTPUT;
VISIBLE = FALSE;
TYPE = DATE;
COMMENT = "";
}
ARRAY = DI{
IO = INPUT;
VISIBLE = TRUE;
COMMENT = "";
DIM = 3;
DIMMIN = 1;
DIMMAX = 8;
TYPE = BOOL;
}
ARRAY = AO{
IO = OUTPUT;
VISIBLE = TRUE;
COMMENT = "";
DIM = 2;
DIMMIN = 0;
DIMMAX = 0;
TYPE = INT;
}
TERMINAL = 0{
NAME = "in 1";
ARRAY = "DI";
}
TERMINAL = 1{
NAME = "out";
ARRAY = "AO";
}
