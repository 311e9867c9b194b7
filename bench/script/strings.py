parts = []
for i in range(1000000):
    parts.append('abcdefghij')
s = ''.join(parts)
print(len(s))
