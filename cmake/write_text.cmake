# cmake -DOUT=file -DTEXT=text -P write_text.cmake: the file holds exactly TEXT, no line end.
file(WRITE "${OUT}" "${TEXT}")
