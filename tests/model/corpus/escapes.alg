CAPTION = "a\\";
PARAMETER = x\ y{ TYPE = TIME; VALUE = "7:05"; DIM = 5. ; }
TERMINAL = 0{ NAME = "q\"t"; }
