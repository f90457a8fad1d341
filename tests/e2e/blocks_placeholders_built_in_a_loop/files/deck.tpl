* solver deck: placeholders are filled by the parser
TITLE @TAG@
LOAD 1 @LOAD_1@ kN
LOAD 2 @LOAD_2@ kN
LOAD 3 @LOAD_3@ kN
MAIL ops@@site
END
