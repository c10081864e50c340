program Broken;
begin
  writeln(x);
  y := ;
end.
