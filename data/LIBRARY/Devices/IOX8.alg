FILE = "IOX8\\IOX8.ab";
CAPTION = "IOX8";
COMMENT = "I/O module";
FUNCTION = "IOX8";
LEVEL = DEVICE;
UNDERLEVEL = PROJECT;
CONTAINER = TRUE;
MODEL = FALSE;
LIST = TRUE;
ARRAY = DI{
IO = INPUT;
VISIBLE = TRUE;
COMMENT = "digital inputs";
DIM = 8;
DIMMIN = 8;
DIMMAX = 8;
TYPE = BOOL;
}
ARRAY = DO{
IO = OUTPUT;
VISIBLE = TRUE;
COMMENT = "digital outputs";
DIM = 8;
DIMMIN = 8;
DIMMAX = 8;
TYPE = BOOL;
}
ARRAY = AI{
IO = INPUT;
VISIBLE = TRUE;
COMMENT = "analog inputs";
DIM = 2;
DIMMIN = 2;
DIMMAX = 2;
TYPE = INT;
}
ARRAY = AO{
IO = OUTPUT;
VISIBLE = TRUE;
COMMENT = "analog outputs";
DIM = 2;
DIMMIN = 2;
DIMMAX = 2;
TYPE = INT;
}
ARRAY = BIN{
IO = INPUT;
VISIBLE = TRUE;
COMMENT = "crosses devices";
DIM = 2;
DIMMIN = 2;
DIMMAX = 2;
TYPE = BOOL;
}
ARRAY = BOUT{
IO = OUTPUT;
VISIBLE = TRUE;
COMMENT = "crosses devices";
DIM = 2;
DIMMIN = 2;
DIMMAX = 2;
TYPE = BOOL;
}
TERMINAL = 0{
NAME = "DI1";
ARRAY = "DI";
}
TERMINAL = 1{
NAME = "DI2";
ARRAY = "DI";
}
TERMINAL = 2{
NAME = "DI3";
ARRAY = "DI";
}
TERMINAL = 3{
NAME = "DI4";
ARRAY = "DI";
}
TERMINAL = 4{
NAME = "DI5";
ARRAY = "DI";
}
TERMINAL = 5{
NAME = "DI6";
ARRAY = "DI";
}
TERMINAL = 6{
NAME = "DI7";
ARRAY = "DI";
}
TERMINAL = 7{
NAME = "DI8";
ARRAY = "DI";
}
TERMINAL = 8{
NAME = "DO1";
ARRAY = "DO";
}
TERMINAL = 9{
NAME = "DO2";
ARRAY = "DO";
}
TERMINAL = 10{
NAME = "DO3";
ARRAY = "DO";
}
TERMINAL = 11{
NAME = "DO4";
ARRAY = "DO";
}
TERMINAL = 12{
NAME = "DO5";
ARRAY = "DO";
}
TERMINAL = 13{
NAME = "DO6";
ARRAY = "DO";
}
TERMINAL = 14{
NAME = "DO7";
ARRAY = "DO";
}
TERMINAL = 15{
NAME = "DO8";
ARRAY = "DO";
}
TERMINAL = 16{
NAME = "AI1";
ARRAY = "AI";
}
TERMINAL = 17{
NAME = "AI2";
ARRAY = "AI";
}
TERMINAL = 18{
NAME = "AO1";
ARRAY = "AO";
}
TERMINAL = 19{
NAME = "AO2";
ARRAY = "AO";
}
