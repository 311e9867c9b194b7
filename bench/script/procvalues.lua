local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({step = 0}, Counter) end
function Counter:advance(x) return x + self.step end
function Counter.twice(x) return x * 2 end

local function half(x) return x // 2 end

local counter = Counter.new()
counter.step = 3
local f = half
local m = function(x) return counter:advance(x) end
local total = 0
for i = 0, 999999 do
  total = total + f(i) + m(i % 7) + Counter.twice(i % 5)
  total = total % 1000000007
end
print(total)
