-- The demo's downloaded gameplay: the component type the game initializer template names. Once
-- the patch screen has handed over, it opens its greeting view through the framework's UI manager,
-- fills the greeting's time variable, and reports a test exception through the exception log, so
-- the hand-over reaches every subsystem.
local GameInitializer = engine.RegisterComponent('Gameplay.GameInitializer', {
    greeting = '', viewName = 'Greeting', textKey = 'greeting', timeVariable = 'now',
})

function GameInitializer:Start()
    engine.Log('Gameplay: ' .. self.greeting)
    GameCore.ExceptionLog.Report('Gameplay test exception: the hand-over reached the exception log')
end

-- The view opens once the UI manager has its preset, and exists once its template has loaded; its
-- greeting is filled in then, once. When the player has closed it (Escape), the game ends.
function GameInitializer:Update()
    if not self.opened then
        if GameCore.UIManager.IsReady() then
            self.opened = GameCore.UIManager.OpenView(self.viewName)
        end
        return
    end
    local view = GameCore.UIManager.GetView(self.viewName)
    if self.shown then
        if view == nil then
            engine.Log('Gameplay: the greeting was closed; leaving')
            GameCore.Application.Quit()
        end
        return
    end
    if view == nil then
        return
    end
    GameCore.View.SetUnixSeconds(view, self.textKey, self.timeVariable, GameCore.TimeUtil.GetLocalTime())
    self.shown = true
    engine.Log('Gameplay: greeting shown')
end

engine.Log('Gameplay module loaded')
