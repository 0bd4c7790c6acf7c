-- The demo's downloaded gameplay: the component type the game initializer template names.
local GameInitializer = engine.RegisterComponent('Gameplay.GameInitializer', {greeting = ''})

function GameInitializer:Start()
    engine.Log('Gameplay: ' .. self.greeting)
end

engine.Log('Gameplay module loaded')
