program broken
  integer :: i
  i = 1 +
  print *, j k
end program broken
